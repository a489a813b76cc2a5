/*
 * Runs the commands of the editor window that only explain something: a fixed note, a round of
 * questions with their answers, and the about box. The texts are constants here, and no pane is
 * read or changed.
 */
#include "Unit1.h"

#include "MessageBoxes.h"
#include "Unit2.h"

namespace {
const QString shortcutNote = QStringLiteral(
    "「編集」にある切り取り・コピーなどのショートカットキーは左右で異なります。ご注意下さい。"
    "右では右クリックをおすすめします。");

struct TechnicalNote {
    QString question;
    QString answer;
};

const TechnicalNote technicalNotes[] = {
    {QStringLiteral("右・左から左・右へコピー・移動"),
     QStringLiteral("コピー・移動と貼り付けを同時に行います。貼り付ける方のカーソルの位置に注意"
                    "して下さい。右クリックをおすすめします。")},
    {QStringLiteral("両方に貼り付け"),
     QStringLiteral("両方に貼り付けを行います。コピーか切り取りをした上で選んで下さい。貼り付ける"
                    "位置にご注意下さい。")},
    {QStringLiteral("左と右を連結して保存"),
     QStringLiteral("左と右を連結して１つのファイルとして保存します。左の最後の行に改行を入れない"
                    "と左の最後の列と右の最初の列が１行になってしまいますのでご注意下さい。")},
};
} // namespace

void TForm1::N24Click() {
    MessageBoxes::notice(this, shortcutNote);
}

void TForm1::N25Click() {
    // Every question is asked in table order, and anything but Yes moves on to the next. Three
    // entries therefore mean three to six boxes, depending on how many answers are Yes.
    for (const TechnicalNote &note : technicalNotes) {
        if (MessageBoxes::question(this, note.question, MessageBoxes::Buttons::YesNo) ==
            MessageBoxes::Answer::Yes)
            MessageBoxes::notice(this, note.answer);
    }
}

// The about box is created hidden at start as a child of this window and lives for the run.
void TForm1::About1Click() {
    // Without such a child the command does nothing.
    if (auto *aboutBox = findChild<TAboutBox *>())
        aboutBox->exec();
}
