#pragma once

#include "ScriptedRandom.h"
#include "Unit1.h"

#include <memory>

// A battle window on a scripted random source; battle ends are recorded, not shown,
// unless a test keeps the real box.
struct FormFixture {
    enum class Box { Recorded, Real };

    explicit FormFixture(Box box = Box::Recorded);

    QRadioButton *option(const QString &name) const;
    QStringList basicCaptions() const;
    void
    setCaptions(const QString &assignments); // "waza1=ファヤ ra1=グラビ": fused slots are shown

    ScriptedRandom random;
    std::unique_ptr<TForm1> form;
    QStringList announcements;
};

// SPELLDUEL_STAND_IN_FACE, when set, names the one face that stands in for the window's own, so
// that a test program can run under each face the package allows. Call it before the first
// window exists: Qt keeps the face it found for a font.
void useStandInFaceFromEnvironment();
