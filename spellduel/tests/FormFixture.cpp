#include "FormFixture.h"

FormFixture::FormFixture(Box box)
    : form(std::make_unique<TForm1>(random)) {
    if (box == Box::Recorded)
        form->announceBattleEnd = [this](const QString &text) { announcements.append(text); };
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

void useStandInFaceFromEnvironment() {
    const QString face = qEnvironmentVariable("SPELLDUEL_STAND_IN_FACE");
    if (face.isEmpty())
        return;
    const QString windowFace = QStringLiteral("ＭＳ Ｐゴシック");
    QFont::removeSubstitutions(windowFace);
    QFont::insertSubstitution(windowFace, face);
}
