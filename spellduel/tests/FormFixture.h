#pragma once

#include "ScriptedRandom.h"
#include "Unit1.h"

#include <memory>

// A battle window on a scripted random source, or on one the test brings; battle ends are
// recorded, not shown, unless a test keeps the real box.
class FormFixture {
public:
    enum class Box { Recorded, Real };

    explicit FormFixture(Box box = Box::Recorded);
    explicit FormFixture(RandomSource &source, Box box = Box::Recorded);

    // Shows the window; false when it never became ready to draw.
    bool show() const;

    QRadioButton *option(const QString &name) const;
    QStringList basicCaptions() const;
    void
    setCaptions(const QString &assignments); // "waza1=ファヤ ra1=グラビ": fused slots are shown

    ScriptedRandom random;
    std::unique_ptr<TForm1> form;
    QStringList announcements;
};
