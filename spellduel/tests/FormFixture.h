#pragma once

#include "ScriptedRandom.h"
#include "Unit1.h"

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;

// The battle window as a test drives it: on a scripted random source, or on one the test brings,
// its controls found by their names. Battle ends are recorded, not shown, unless a test keeps
// the real box.
class FormFixture {
public:
    enum class Box { Recorded, Real };

    explicit FormFixture(Box box = Box::Recorded);
    explicit FormFixture(RandomSource &source, Box box = Box::Recorded);

    TForm1 &window() const { return *form; }
    // Shows the window; false when it never became ready to draw.
    bool show() const;
    // Shows the window and gives it the focus, which only a window manager would otherwise do;
    // false when it never became active.
    bool showActive() const;

    template <class Control = QWidget> Control *control(const QString &name) const {
        return form->findChild<Control *>(name);
    }
    QRadioButton *option(const QString &name) const;
    QPushButton *button(const QString &name) const;
    QLineEdit *field(const QString &name) const;
    QLabel *label(const QString &name) const;
    // The finale's timer, and one tick of it as the timer gives it.
    QTimer *timer() const;
    void tick() const;

    QStringList basicCaptions() const;
    void
    setCaptions(const QString &assignments); // "waza1=ファヤ ra1=グラビ": fused slots are shown

    ScriptedRandom random;
    QStringList announcements;

private:
    std::unique_ptr<TForm1> form;
};
