#pragma once

#include "MessageBoxes.h"
#include "PaneFileDialog.h"
#include "ui_Unit1.h"

#include <QAction>
#include <QMainWindow>

#include <functional>
#include <optional>

class QCloseEvent;
class QSessionManager;

// The editor window: two panes side by side, each with its own file, and the hidden joining
// buffer. Every command is the click handler of a menu item; a command that runs another
// one triggers that item.
class TForm1 : public QMainWindow, private Ui::TForm1 {
    Q_OBJECT

public:
    explicit TForm1(QWidget *parent = nullptr);

    // Keeps every modified pane's text, as Save would write it, where the user finds it again
    // (EditorTextFile::keepUnsaved), for a program that must end without asking; false where a
    // text could be kept nowhere.
    bool keepUnsavedText();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void applyWindowFont();
    void hideSelectionWhileUnfocused(Pane *pane);
    void connectMenuItems();
    void connectContextMenu(Pane *pane, QMenu *contextMenu);
    void reportOutOfMemory(Pane *pane);

    // Left and right pane files.
    void New1Click();
    void Open1Click();
    void Save1Click();
    void SaveAs1Click();
    void New2Click();
    void Open2Click();
    void Save2Click();
    void SaveAs2Click();

    // Both panes and closing (Unit1Both.cpp).
    void New3Click();
    void Open3Click();
    void Save3Click();
    void SaveAs3Click();
    void Exit1Click();
    void FormClose(QCloseEvent *event);
    // The end of the session asks the close handler's questions where the session manager lets
    // the program ask, and a Save As cancelled or failed cancels the end; where it may not ask,
    // the text is kept as keepUnsavedText keeps it.
    void commitSession(QSessionManager &manager);
    // Set once the end of the session has settled every pane, so that the window closing at the
    // end asks nothing again; an edit made after all (the end cancelled elsewhere) clears it.
    bool sessionSettled = false;
    // As askAboutChanges, and No lets the pane's changes go.
    std::optional<MessageBoxes::Answer> settleChanges(Pane *pane, const QString &question,
                                                      QAction *saveAs);
    // The close handler's question about one pane; false when the pane still holds changes.
    bool savedOrLetGo(Pane *pane, const QString &question, QAction *saveAs);

    // Editing within one pane.
    void Undo1Click();
    void Cut1Click();
    void Copy1Click();
    void Paste1Click();
    void SelectAll1Click();
    void Undo2Click();
    void Cut2Click();
    void Copy2Click();
    void Paste2Click();
    void SelectAll2Click();

    // Across the panes and the joined save (Unit1Transfer.cpp).
    void LToRCopyClick();
    void RToLCopyClick();
    void LToRCutClick();
    void RToLCutClick();
    void BothPasteClick();
    void N19Click();
    // False when it failed, and the joined save is to stop.
    bool appendToJoiningBuffer(Pane *pane);
    bool saveJoiningBuffer();

    // Help (Unit1Help.cpp).
    void N24Click();
    void N25Click();
    void About1Click();

    // The steps the left and right handlers share.
    void newPane(Pane *pane, QAction *saveAs);
    void openPane(Pane *pane, PaneFileDialog &dialog, QAction *saveAs);
    void savePane(Pane *pane);
    void saveAsPane(Pane *pane, PaneFileDialog &dialog);
    // Runs a save dialog; the chosen path with the default extension, which the dialog then
    // offers next time, or nothing when the dialog was cancelled.
    std::optional<QString> chooseSavePath(PaneFileDialog &dialog);
    // Asks the unsaved-changes question; false when the command should stop: the answer was
    // Cancel, or Yes ran the Save As.
    bool mayDiscardChanges(Pane *pane, QAction *saveAs);
    // Asks about a modified pane, and Yes runs its Save As. Returns the answer (Cancel also when
    // that Save As failed), or nothing when the pane is not modified.
    std::optional<MessageBoxes::Answer> askAboutChanges(Pane *pane, const QString &question,
                                                        QAction *saveAs);
    // The question about a modified pane that New and Open ask; Exit and closing name the pane.
    static const QString unsavedChangesQuestion;
    // Reads a file by the reading rules; shows the error box and returns nothing on failure.
    std::optional<QByteArray> readFile(const QString &path, const CodePage &codePage);
    // Shows a file read into the pane, as the pane's unmodified file; shows the error box and
    // returns false where the memory left cannot hold it.
    bool showFile(Pane *pane, const QString &path, const QByteArray &bytes);
    // Writes the pane's text as an editor text file; shows the error box and returns false on
    // failure.
    bool writeFile(const QString &path, const Pane *pane);

    // A command returns nothing to the menu item that runs it, so one that runs another (Both's
    // New, Save and Save As, or the Save As that a Yes runs) learns here whether that one
    // failed, to stop where it did; so does a step of a transfer. readFile, showFile and
    // writeFile record their failures, and so does a pane that ran out of memory.
    class FailureRecord {
    public:
        void record() { failed = true; }
        // Runs the step; false when it recorded a failure.
        bool runWithoutFailure(const std::function<void()> &step) {
            failed = false;
            step();
            return !failed;
        }
        bool triggerWithoutFailure(QAction *item) {
            return runWithoutFailure([item] { item->trigger(); });
        }

    private:
        bool failed = false;
    };
    FailureRecord failures;

    PaneFileDialog OpenDialog1;
    PaneFileDialog OpenDialog2;
    PaneFileDialog SaveDialog1;
    PaneFileDialog SaveDialog2;
};
