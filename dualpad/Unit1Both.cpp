#include "Unit1.h"

#include "EditorTextFile.h"
#include "MessageBoxes.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QSessionManager>

#include <cstdio>

#include <new>

namespace {
const QString answerEveryQuestionNotice =
    QStringLiteral("保存するかいいえをすべて押してからもう１度選んでください。");
const QString leftModifiedQuestion = QStringLiteral("左は変更されています。保存しますか？");
const QString rightModifiedQuestion = QStringLiteral("右は変更されています。保存しますか？");
} // namespace

void TForm1::New3Click() {
    if (failures.triggerWithoutFailure(New1))
        New2->trigger();
}

void TForm1::Open3Click() {
    using Answer = MessageBoxes::Answer;
    const auto left = settleChanges(Memo1, unsavedChangesQuestion, SaveAs1);
    if (left == Answer::Cancel)
        return;
    if (left == Answer::No)
        MessageBoxes::notice(this, answerEveryQuestionNotice);
    const auto right = settleChanges(Memo2, unsavedChangesQuestion, SaveAs2);
    if (right == Answer::Cancel)
        return;
    if (right)
        MessageBoxes::notice(this, answerEveryQuestionNotice);
    // A pane still modified had its Save As cancelled.
    if (Memo1->isModified() || Memo2->isModified() || !OpenDialog1.execute())
        return;
    const QString path = OpenDialog1.fileName();
    // One read for both panes: the file replaced or removed between two reads would leave one
    // pane with another text than the file the path names, or changed while the other is not.
    const std::optional<QByteArray> bytes = readFile(path, Memo1->codePage());
    if (!bytes)
        return;
    if (showFile(Memo1, path, *bytes))
        showFile(Memo2, path, *bytes);
}

void TForm1::Save3Click() {
    const bool leftEdited = Memo1->isModified();
    if (!failures.triggerWithoutFailure(Save1) || !failures.triggerWithoutFailure(Save2))
        return;
    // After the both-pane Open both panes name one file, and the right Save has just written over
    // the left one: edits of the left text that the file no longer holds are still to be asked
    // about; so are they where the memory left cannot tell.
    const auto textsDiffer = [this] {
        try {
            return Memo1->bytes() != Memo2->bytes();
        } catch (const std::bad_alloc &) {
            return true;
        }
    };
    if (leftEdited && !Memo1->filePath().isEmpty() && Memo1->filePath() == Memo2->filePath() &&
        textsDiffer())
        Memo1->setModified(true);
}

void TForm1::SaveAs3Click() {
    if (failures.triggerWithoutFailure(SaveAs1))
        SaveAs2->trigger();
}

void TForm1::Exit1Click() {
    using Answer = MessageBoxes::Answer;
    if (settleChanges(Memo1, leftModifiedQuestion, SaveAs1) == Answer::Cancel ||
        settleChanges(Memo2, rightModifiedQuestion, SaveAs2) == Answer::Cancel)
        return;
    if (!Memo1->isModified() && !Memo2->isModified())
        close();
}

// Closing cannot be cancelled by an answer, but a pane whose Save As was cancelled or failed
// keeps the window open: closing then would lose the changes the user chose to keep.
void TForm1::FormClose(QCloseEvent *event) {
    if (sessionSettled || (savedOrLetGo(Memo1, leftModifiedQuestion, SaveAs1) &&
                           savedOrLetGo(Memo2, rightModifiedQuestion, SaveAs2)))
        event->accept();
    else
        event->ignore();
}

void TForm1::commitSession(QSessionManager &manager) {
    if (!Memo1->isModified() && !Memo2->isModified())
        return;
    if (!manager.allowsInteraction()) {
        // A text kept nowhere is asked about as the window closes, rather than dropped.
        sessionSettled = keepUnsavedText();
        return;
    }
    sessionSettled = savedOrLetGo(Memo1, leftModifiedQuestion, SaveAs1) &&
                     savedOrLetGo(Memo2, rightModifiedQuestion, SaveAs2);
    manager.release();
    if (!sessionSettled)
        manager.cancel();
}

bool TForm1::keepUnsavedText() {
    bool allKept = true;
    const std::pair<Pane *, QString> panes[] = {{Memo1, QStringLiteral("左")},
                                                {Memo2, QStringLiteral("右")}};
    for (const auto &[pane, paneName] : panes) {
        if (!pane->isModified())
            continue;
        const QString file = pane->filePath();
        const QString name = file.isEmpty() ? paneName : QFileInfo(file).fileName();
        std::optional<QString> kept;
        try {
            kept = EditorTextFile::keepUnsaved(pane->bytes(), name);
        } catch (const std::bad_alloc &) {
        }
        if (kept)
            std::fprintf(stderr, "dualpad: %s kept in %s\n", qPrintable(name), qPrintable(*kept));
        else
            std::fprintf(stderr, "dualpad: %s could not be kept\n", qPrintable(name));
        allKept = allKept && kept;
    }
    return allKept;
}

std::optional<MessageBoxes::Answer> TForm1::settleChanges(Pane *pane, const QString &question,
                                                          QAction *saveAs) {
    const auto answer = askAboutChanges(pane, question, saveAs);
    if (answer == MessageBoxes::Answer::No)
        pane->setModified(false);
    return answer;
}

bool TForm1::savedOrLetGo(Pane *pane, const QString &question, QAction *saveAs) {
    if (!pane->isModified() ||
        MessageBoxes::question(this, question, MessageBoxes::Buttons::YesNo) !=
            MessageBoxes::Answer::Yes)
        return true;
    saveAs->trigger();
    return !pane->isModified();
}
