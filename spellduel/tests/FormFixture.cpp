#include "FormFixture.h"

#include <QTest>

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

QRadioButton *FormFixture::option(const QString &name) const {
    return form->findChild<QRadioButton *>(name);
}

QStringList FormFixture::basicCaptions() const {
    QStringList captions;
    for (QRadioButton *slot : {form->waza1, form->waza2, form->waza3, form->waza4, form->waza5})
        captions.append(slot->text());
    return captions;
}

void FormFixture::setCaptions(const QString &assignments) {
    for (const QString &assignment : assignments.split(' ', Qt::SkipEmptyParts)) {
        QRadioButton *slot = option(assignment.section('=', 0, 0));
        slot->setText(assignment.section('=', 1));
        slot->show();
    }
}
