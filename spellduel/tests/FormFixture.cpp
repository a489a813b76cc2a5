/*
 * Builds the battle window for a test and reaches its controls by object name. Unless the real box
 * is wanted, the window's battle-end callback is replaced by one that only records the text, so a
 * turn doesn't block.
 */
#include "FormFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

// This passes on a reference to random before it is constructed; the members' order makes it ready
// by the time form is built from it.
FormFixture::FormFixture(Box box)
    : FormFixture(random, box) {}

FormFixture::FormFixture(RandomSource &source, Box box)
    : form(std::make_unique<TForm1>(source)) {
    if (box == Box::Recorded)
        form->announceBattleEnd = [this](const QString &text) { announcements.append(text); };
}

bool FormFixture::show() const {
    form->show();
    return QTest::qWaitForWindowExposed(form.get());
}

bool FormFixture::showActive() const {
    form->show();
    form->activateWindow();
    return QTest::qWaitForWindowActive(form.get());
}

QRadioButton *FormFixture::option(const QString &name) const {
    return control<QRadioButton>(name);
}

QPushButton *FormFixture::button(const QString &name) const {
    return control<QPushButton>(name);
}

QLineEdit *FormFixture::field(const QString &name) const {
    return control<QLineEdit>(name);
}

QLabel *FormFixture::label(const QString &name) const {
    return control<QLabel>(name);
}

QTimer *FormFixture::timer() const {
    // The timer's object name is omega.
    return form->findChild<QTimer *>(QStringLiteral("omega"));
}

// The timer's signal is private to it; emitted through its meta-object, it runs the window's
// handler as a real tick does.
void FormFixture::tick() const {
    QMetaObject::invokeMethod(timer(), "timeout");
}

QStringList FormFixture::basicCaptions() const {
    QStringList captions;
    for (const char *name : {"waza1", "waza2", "waza3", "waza4", "waza5"})
        captions.append(option(QLatin1String(name))->text());
    return captions;
}

void FormFixture::setCaptions(const QString &assignments) {
    // Spaces separate the assignments and the first equals sign ends the name, so a caption can't
    // contain a space. "ra1=" gives ra1 an empty caption and still shows it.
    for (const QString &assignment : assignments.split(' ', Qt::SkipEmptyParts)) {
        QRadioButton *slot = option(assignment.section('=', 0, 0));
        slot->setText(assignment.section('=', 1));
        slot->show();
    }
}
