/*
 * Builds the editor window and carries out the file and editing commands of its left pane, Memo1,
 * and right pane, Memo2. A table leads from the menu items to short click handlers, and the file
 * ones pass their pane, dialog and Save As item to steps both sides share. Those steps ask about
 * unsaved changes, run the dialog and read or write the file before they touch the pane's path and
 * modified mark, so a cancelled dialog or a failed file leaves both as they were. Failures go into
 * one shared record, where a command that triggered another looks for them.
 */
#include "Unit1.h"

#include "DefaultExtension.h"
#include "EditorTextFile.h"
#include "MessageBoxes.h"
#include "ShortcutRouter.h"
#include "WorkAreaKeeper.h"

#include <QCloseEvent>

#include <new>

const QString TForm1::unsavedChangesQuestion = QStringLiteral("変更されています。保存しますか？");

TForm1::TForm1(QWidget *parent)
    : QMainWindow(parent)
    , OpenDialog1(QStringLiteral("OpenDialog1"), PaneFileDialog::Purpose::Open, this)
    , OpenDialog2(QStringLiteral("OpenDialog2"), PaneFileDialog::Purpose::Open, this)
    , SaveDialog1(QStringLiteral("SaveDialog1"), PaneFileDialog::Purpose::Save, this)
    , SaveDialog2(QStringLiteral("SaveDialog2"), PaneFileDialog::Purpose::Save, this) {
    // Creates the panes, menus and actions, so it comes before every line below that uses them.
    setupUi(this);
    // The joining buffer holds both panes' text for the joined save.
    Memo3->setMaximumBytes(Memo1->maximumBytes() + Memo2->maximumBytes());
    applyWindowFont();
    hideSelectionWhileUnfocused(Memo1);
    hideSelectionWhileUnfocused(Memo2);
    connectMenuItems();
    auto *shortcuts = new ShortcutRouter(MainMenu1, this);
    shortcuts->route(Memo1, PopupMenu1);
    shortcuts->route(Memo2, PopupMenu2);
    connectContextMenu(Memo1, PopupMenu1);
    connectContextMenu(Memo2, PopupMenu2);
    for (Pane *pane : {Memo1, Memo2, Memo3})
        reportOutOfMemory(pane);
    new WorkAreaKeeper(this);
    // Direct, so that commitSession runs while the signal is being emitted: the session manager
    // takes a release or a cancel only during that time.
    connect(qApp, &QGuiApplication::commitDataRequest, this, &TForm1::commitSession,
            Qt::DirectConnection);
    // Memo3 is left out because it only holds the joined copy, and no question is asked about its
    // changes.
    for (Pane *pane : {Memo1, Memo2})
        connect(pane, &Pane::textChanged, this, [this] { sessionSettled = false; });
}

void TForm1::closeEvent(QCloseEvent *event) {
    FormClose(event);
}

void TForm1::applyWindowFont() {
    // The window definition names the family; the height is given in pixels, which a
    // definition file cannot express.
    QFont windowFont = font();
    windowFont.setPixelSize(12);
    setFont(windowFont);
}

// Gives the selection the colours of plain text in the inactive palette. The selection itself
// stays, so menu commands and transfers still act on it.
void TForm1::hideSelectionWhileUnfocused(Pane *pane) {
    QPalette palette = pane->palette();
    palette.setBrush(QPalette::Inactive, QPalette::Highlight,
                     palette.brush(QPalette::Inactive, QPalette::Base));
    palette.setBrush(QPalette::Inactive, QPalette::HighlightedText,
                     palette.brush(QPalette::Inactive, QPalette::Text));
    pane->setPalette(palette);
}

void TForm1::connectMenuItems() {
    // Several items can share a handler: Undo1 and Undo3 both run Undo1Click, so a change to that
    // handler reaches both.
    const std::pair<QAction *, void (TForm1::*)()> clicks[] = {
        {New1, &TForm1::New1Click},
        {Open1, &TForm1::Open1Click},
        {Save1, &TForm1::Save1Click},
        {SaveAs1, &TForm1::SaveAs1Click},
        {New2, &TForm1::New2Click},
        {Open2, &TForm1::Open2Click},
        {Save2, &TForm1::Save2Click},
        {SaveAs2, &TForm1::SaveAs2Click},
        {New3, &TForm1::New3Click},
        {Open3, &TForm1::Open3Click},
        {Save3, &TForm1::Save3Click},
        {SaveAs3, &TForm1::SaveAs3Click},
        {Exit1, &TForm1::Exit1Click},
        {Undo1, &TForm1::Undo1Click},
        {Cut1, &TForm1::Cut1Click},
        {Copy1, &TForm1::Copy1Click},
        {Paste1, &TForm1::Paste1Click},
        {SelectAll1, &TForm1::SelectAll1Click},
        {Undo2, &TForm1::Undo2Click},
        {Cut2, &TForm1::Cut2Click},
        {Copy2, &TForm1::Copy2Click},
        {Paste2, &TForm1::Paste2Click},
        {SelectAll2, &TForm1::SelectAll2Click},
        {LToRCopy, &TForm1::LToRCopyClick},
        {RToLCopy, &TForm1::RToLCopyClick},
        {LToRCut, &TForm1::LToRCutClick},
        {RToLCut, &TForm1::RToLCutClick},
        {BothPaste, &TForm1::BothPasteClick},
        {N19, &TForm1::N19Click},
        {About1, &TForm1::About1Click},
        {N24, &TForm1::N24Click},
        {N25, &TForm1::N25Click},
        {Undo3, &TForm1::Undo1Click},
        {Cut3, &TForm1::Cut1Click},
        {Copy3, &TForm1::Copy1Click},
        {Paste3, &TForm1::Paste1Click},
        {SelectAll3, &TForm1::SelectAll1Click},
        {N12, &TForm1::LToRCopyClick},
        {N14, &TForm1::LToRCutClick},
        {N15, &TForm1::BothPasteClick},
        {Undo4, &TForm1::Undo2Click},
        {Cut4, &TForm1::Cut2Click},
        {Copy4, &TForm1::Copy2Click},
        {Paste4, &TForm1::Paste2Click},
        {SelectAll4, &TForm1::SelectAll2Click},
        {N20, &TForm1::RToLCopyClick},
        {N21, &TForm1::RToLCutClick},
        {N22, &TForm1::BothPasteClick},
    };
    for (const auto &[item, handler] : clicks)
        connect(item, &QAction::triggered, this, handler);
}

void TForm1::connectContextMenu(Pane *pane, QMenu *contextMenu) {
    connect(pane, &QWidget::customContextMenuRequested, this,
            [pane, contextMenu](const QPoint &position) {
                pane->setFocus(Qt::MouseFocusReason);
                // Scroll areas report the position in their viewport's coordinates.
                contextMenu->popup(pane->viewport()->mapToGlobal(position));
            });
}

// An edit the memory left cannot hold fails as a text larger than the pane holds.
void TForm1::reportOutOfMemory(Pane *pane) {
    connect(pane, &Pane::outOfMemory, this, [this] {
        // During a transfer this arrives while runWithoutFailure is still running the step, so a
        // copy that fails here stops the paste that would follow it.
        failures.record();
        MessageBoxes::error(this, EditorTextFile::tooLargeMessage());
    });
}

// Left and right pane files.

void TForm1::New1Click() {
    // The Save As item goes along because a Yes to the unsaved-changes question triggers it.
    newPane(Memo1, SaveAs1);
}

void TForm1::Open1Click() {
    openPane(Memo1, OpenDialog1, SaveAs1);
}

void TForm1::Save1Click() {
    savePane(Memo1);
}

void TForm1::SaveAs1Click() {
    saveAsPane(Memo1, SaveDialog1);
}

void TForm1::New2Click() {
    newPane(Memo2, SaveAs2);
}

void TForm1::Open2Click() {
    openPane(Memo2, OpenDialog2, SaveAs2);
}

void TForm1::Save2Click() {
    savePane(Memo2);
}

void TForm1::SaveAs2Click() {
    saveAsPane(Memo2, SaveDialog2);
}

// Editing within one pane: each acts on its own pane wherever the focus is.

void TForm1::Undo1Click() {
    Memo1->undo();
}

void TForm1::Cut1Click() {
    Memo1->cut();
}

void TForm1::Copy1Click() {
    Memo1->copy();
}

void TForm1::Paste1Click() {
    Memo1->paste();
}

void TForm1::SelectAll1Click() {
    Memo1->selectAll();
}

void TForm1::Undo2Click() {
    Memo2->undo();
}

void TForm1::Cut2Click() {
    Memo2->cut();
}

void TForm1::Copy2Click() {
    Memo2->copy();
}

void TForm1::Paste2Click() {
    Memo2->paste();
}

void TForm1::SelectAll2Click() {
    Memo2->selectAll();
}

// The steps the left and right handlers share.

void TForm1::newPane(Pane *pane, QAction *saveAs) {
    if (!mayDiscardChanges(pane, saveAs))
        return;
    // Cleared even when already empty, so that no undo brings the old text back.
    pane->clear();
    // With no path, Save does nothing until an Open or a Save As gives the pane a file.
    pane->setFilePath({});
    pane->setModified(false);
}

void TForm1::openPane(Pane *pane, PaneFileDialog &dialog, QAction *saveAs) {
    if (!mayDiscardChanges(pane, saveAs) || !dialog.execute())
        return;
    const QString path = dialog.fileName();
    // The file is read before the pane is touched, so a failed read leaves the old text in place.
    const std::optional<QByteArray> bytes = readFile(path, pane->codePage());
    if (!bytes)
        return;
    showFile(pane, path, *bytes);
}

bool TForm1::showFile(Pane *pane, const QString &path, const QByteArray &bytes) {
    // Text equal to the pane's own is left alone, with its caret, selection and undo.
    try {
        pane->setBytes(bytes);
    } catch (const std::bad_alloc &) {
        // A text the memory left cannot hold is refused as one larger than the pane holds.
        failures.record();
        MessageBoxes::error(this, EditorTextFile::tooLargeMessage());
        // The both-pane Open stops at this false and does not go on to the right pane.
        return false;
    }
    pane->setFilePath(path);
    pane->setModified(false);
    return true;
}

void TForm1::savePane(Pane *pane) {
    const QString path = pane->filePath();
    // A pane without a path returns here with no message and no recorded failure, so the both-pane
    // Save still goes on from an unnamed left pane to the right one.
    if (path.isEmpty() || !writeFile(path, pane))
        return;
    pane->setModified(false);
}

void TForm1::saveAsPane(Pane *pane, PaneFileDialog &dialog) {
    const std::optional<QString> path = chooseSavePath(dialog);
    if (!path || !writeFile(*path, pane))
        return;
    pane->setModified(false);
    pane->setFilePath(*path);
}

std::optional<QString> TForm1::chooseSavePath(PaneFileDialog &dialog) {
    if (!dialog.execute())
        return std::nullopt;
    // Neither dialog adds an extension to a typed name, so it is added here.
    const QString path = DefaultExtension::appliedTo(dialog.fileName());
    // Stored before the write is tried, so after a failed write the dialog offers the same path
    // again. The joined save also comes through here with SaveDialog1, so its path is the one the
    // left Save As offers next.
    dialog.setFileName(path);
    return path;
}

bool TForm1::mayDiscardChanges(Pane *pane, QAction *saveAs) {
    const auto answer = askAboutChanges(pane, unsavedChangesQuestion, saveAs);
    // An unmodified pane gives no answer and passes, and so does No. Yes stops the command even
    // when the save succeeded: the user saves, and then chooses New or Open again.
    return !answer || *answer == MessageBoxes::Answer::No;
}

std::optional<MessageBoxes::Answer> TForm1::askAboutChanges(Pane *pane, const QString &question,
                                                            QAction *saveAs) {
    if (!pane->isModified())
        return std::nullopt;
    const MessageBoxes::Answer answer =
        MessageBoxes::question(this, question, MessageBoxes::Buttons::YesNoCancel);
    // A cancelled Save As dialog records no failure, so Yes is returned although the pane is still
    // modified. Callers that go on after a Yes, such as Open3Click and Exit1Click, therefore check
    // isModified again.
    if (answer == MessageBoxes::Answer::Yes && !failures.triggerWithoutFailure(saveAs))
        return MessageBoxes::Answer::Cancel;
    return answer;
}

std::optional<QByteArray> TForm1::readFile(const QString &path, const CodePage &codePage) {
    EditorTextFile::ReadResult result = EditorTextFile::read(path, codePage);
    // Success is told by the empty failure text and not by the bytes, so a result without bytes
    // still counts as a file read.
    if (result.failure.isEmpty())
        return std::move(result.bytes);
    failures.record();
    MessageBoxes::error(this, result.failure);
    return std::nullopt;
}

// Leaves the modified mark to the caller, because the joined save writes Memo3 but clears the
// marks of Memo1 and Memo2.
bool TForm1::writeFile(const QString &path, const Pane *pane) {
    // A failed write and a failed allocation both end as a text here, so the lines after the try
    // report them in one way.
    QString failure;
    try {
        failure = EditorTextFile::write(path, pane->bytes());
    } catch (const std::bad_alloc &) {
        // A text the memory left cannot make into bytes is refused as one too large.
        failure = EditorTextFile::tooLargeMessage();
    }
    if (failure.isEmpty())
        return true;
    failures.record();
    MessageBoxes::error(this, failure);
    return false;
}
