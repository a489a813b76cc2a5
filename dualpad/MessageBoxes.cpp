/*
 * Each function builds a CentredMessageBox on the stack, adds its buttons from left to right,
 * names the default and the escape button, and blocks in exec until the box is closed.
 */
#include "MessageBoxes.h"

#include "CentredMessageBox.h"
#include "ErrorMessage.h"

#include <QCoreApplication>
#include <QPushButton>

MessageBoxes::Answer MessageBoxes::question(QWidget *parent, const QString &text, Buttons buttons) {
    CentredMessageBox box(parent, QStringLiteral("確認"), text, QMessageBox::Question);
    QPushButton *yes = box.appendButton(QStringLiteral("はい(&Y)"));
    QPushButton *no = box.appendButton(QStringLiteral("いいえ(&N)"));
    QPushButton *cancel = nullptr;
    if (buttons == Buttons::YesNoCancel)
        cancel = box.appendButton(QStringLiteral("キャンセル"));
    box.setDefaultButton(yes);
    // Both must be named here: every button has the same action role, so with two or more of them
    // Qt finds no escape button itself, and Esc and the title-bar close would do nothing.
    box.setEscapeButton(cancel ? cancel : no);
    box.exec();
    if (box.clickedButton() == yes)
        return Answer::Yes;
    if (box.clickedButton() == no)
        return Answer::No;
    // Also the answer if the box ends without a clicked button.
    return Answer::Cancel;
}

void MessageBoxes::notice(QWidget *parent, const QString &text) {
    CentredMessageBox box(parent, QCoreApplication::applicationName(), text, QMessageBox::NoIcon);
    QPushButton *ok = box.appendButton(QStringLiteral("OK"));
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
}

void MessageBoxes::error(QWidget *parent, const QString &message) {
    CentredMessageBox box(parent, QCoreApplication::applicationName(),
                          ErrorMessage::withFullStop(message), QMessageBox::Critical);
    QPushButton *ok = box.appendButton(QStringLiteral("OK"));
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
}
