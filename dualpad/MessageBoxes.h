#pragma once

#include <QString>

class QWidget;

// The editor's three kinds of modal box. Every command shows its messages through these, so
// that each kind has one look: captions, icons, button order and keys.
class MessageBoxes {
public:
    enum class Answer { Yes, No, Cancel };
    enum class Buttons { YesNo, YesNoCancel };

    // "確認" with a question mark; the buttons always read left to right Yes, No, Cancel.
    // Esc gives Cancel where it is offered and No otherwise, like the title-bar close.
    static Answer question(QWidget *parent, const QString &text, Buttons buttons);
    // The application title as caption, no icon, one OK button.
    static void notice(QWidget *parent, const QString &text);
    // The application title as caption, an error icon, the message with its full stop.
    static void error(QWidget *parent, const QString &message);
};
