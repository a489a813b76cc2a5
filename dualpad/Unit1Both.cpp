#include "Unit1.h"

#include "MessageBoxes.h"

#include <QCloseEvent>

namespace {
const QString unsavedChangesQuestion = QStringLiteral("変更されています。保存しますか？");
const QString answerEveryQuestionNotice =
    QStringLiteral("保存するかいいえをすべて押してからもう１度選んでください。");
const QString leftModifiedQuestion = QStringLiteral("左は変更されています。保存しますか？");
const QString rightModifiedQuestion = QStringLiteral("右は変更されています。保存しますか？");
} // namespace

void TForm1::New3Click() {
    if (triggerWithoutFailure(New1))
        New2->trigger();
}

void TForm1::Open3Click() {
    using Answer = MessageBoxes::Answer;
    if (isModified(Memo1)) {
        switch (MessageBoxes::question(this, unsavedChangesQuestion,
                                       MessageBoxes::Buttons::YesNoCancel)) {
        case Answer::Cancel:
            return;
        case Answer::Yes:
            if (!triggerWithoutFailure(SaveAs1))
                return;
            break;
        case Answer::No:
            setModified(Memo1, false);
            MessageBoxes::notice(this, answerEveryQuestionNotice);
            break;
        }
    }
    if (isModified(Memo2)) {
        switch (MessageBoxes::question(this, unsavedChangesQuestion,
                                       MessageBoxes::Buttons::YesNoCancel)) {
        case Answer::Cancel:
            return;
        case Answer::Yes:
            if (!triggerWithoutFailure(SaveAs2))
                return;
            break;
        case Answer::No:
            setModified(Memo2, false);
            break;
        }
        MessageBoxes::notice(this, answerEveryQuestionNotice);
    }
    if (isModified(Memo1) || isModified(Memo2) || !OpenDialog1.execute())
        return;
    const QString path = OpenDialog1.fileName();
    if (!loadInto(Memo1, path) || !loadInto(Memo2, path))
        return;
    setPaneFilePath(Memo1, path);
    setPaneFilePath(Memo2, path);
    setModified(Memo1, false);
    setModified(Memo2, false);
}

void TForm1::Save3Click() {
    if (triggerWithoutFailure(Save1))
        Save2->trigger();
}

void TForm1::SaveAs3Click() {
    if (triggerWithoutFailure(SaveAs1))
        SaveAs2->trigger();
}

void TForm1::Exit1Click() {
    if (!settleBeforeExit(Memo1, leftModifiedQuestion, SaveAs1) ||
        !settleBeforeExit(Memo2, rightModifiedQuestion, SaveAs2))
        return;
    if (!isModified(Memo1) && !isModified(Memo2))
        close();
}

// Closing cannot be cancelled by an answer, but a pane whose Save As was cancelled or failed
// keeps the window open: closing then would lose the changes the user chose to keep.
void TForm1::FormClose(QCloseEvent *event) {
    if (savedOrLetGo(Memo1, leftModifiedQuestion, SaveAs1) &&
        savedOrLetGo(Memo2, rightModifiedQuestion, SaveAs2))
        event->accept();
    else
        event->ignore();
}

bool TForm1::triggerWithoutFailure(QAction *item) {
    commandFailed = false;
    item->trigger();
    return !commandFailed;
}

bool TForm1::settleBeforeExit(Pane *pane, const QString &question, QAction *saveAs) {
    if (!isModified(pane))
        return true;
    switch (MessageBoxes::question(this, question, MessageBoxes::Buttons::YesNoCancel)) {
    case MessageBoxes::Answer::Yes:
        return triggerWithoutFailure(saveAs);
    case MessageBoxes::Answer::No:
        setModified(pane, false);
        return true;
    case MessageBoxes::Answer::Cancel:
        return false;
    }
    return false;
}

bool TForm1::savedOrLetGo(Pane *pane, const QString &question, QAction *saveAs) {
    if (!isModified(pane) || MessageBoxes::question(this, question, MessageBoxes::Buttons::YesNo) !=
                                 MessageBoxes::Answer::Yes)
        return true;
    saveAs->trigger();
    return !isModified(pane);
}
