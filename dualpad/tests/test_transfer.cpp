/*
 * Drives a two-pane text editor through its menu items and keys, then checks pane texts, modified
 * flags, the clipboard, dialogs and the bytes of saved files. A test builds its own Scene,
 * prepares the left and right panes, queues answers for expected dialogs, and only then chooses an
 * item, because a modal dialog has to find its answer waiting. The clipboard is shared by the
 * whole process, so it is reset before each test and each data row. The first half covers copying,
 * moving, pasting and undo; the second covers the joined save, which writes the left pane's bytes
 * followed by the right pane's into one file.
 */
#include "EditorTextFile.h"
#include "RealText.h"
#include "Scene.h"
#include "WindowTest.h"

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QtTest>

namespace {
QClipboard *clipboard() {
    return QGuiApplication::clipboard();
}

// Compares positions instead of the selected text. With a text length of 0, a bare caret at 0
// passes too.
bool wholeTextSelected(const Pane *pane) {
    return pane->selectionStart() == 0 && pane->selectionEnd() == pane->textLength();
}
} // namespace

// Qt Test runs the private slots in declaration order. A slot ending in _data fills the table for
// the slot of the same name, which then runs once per row.
class TestTransfer : public WindowTest {
    Q_OBJECT

private slots:
    void init();
    void crossPaneCommandsGoThroughTheClipboard_data();
    void crossPaneCommandsGoThroughTheClipboard();
    void crossPaneCommandsLeaveTheFocusAlone();
    void pasteIntoBoth();
    void pasteIntoBothWithoutTextChangesNothing();
    void pasteBeyondThePaneMaximumIsRefused();
    void undoMarksThePaneModified_data();
    void undoMarksThePaneModified();
    void panesOwnUndoAndRedoKeysMarkItModified();
    void keysWorkFromEitherPane_data();
    void keysWorkFromEitherPane();

    void joinedSaveWritesLeftThenRight_data();
    void joinedSaveWritesLeftThenRight();
    void joinedSaveLeavesPanesSelectedAndSaved();
    void joinedSaveCancelledThenConfirmed();
    void joinedSaveSharesTheLeftSaveDialog();
    void joinedSaveFailureKeepsTheFlags();
    void joinedSaveOfAnEmptyPaneTakesNothingFromTheClipboard();
    void joinedSaveHoldsMoreThanOnePaneCan();
    void joinedSaveKeepsTheBytesOfRealFiles_data();
    void joinedSaveKeepsTheBytesOfRealFiles();
};

// Qt Test calls this before each test function and each row. The known text lets a test tell a
// command that replaced the clipboard from one that left it alone, and it means tests of an empty
// clipboard have to clear it themselves.
void TestTransfer::init() {
    clipboard()->setText(QStringLiteral("old clipboard"));
}

// Sender "abcdef" with "cd" selected; receiver "XYZ" with the caret or a selection at 1.
void TestTransfer::crossPaneCommandsGoThroughTheClipboard_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("fromLeft");
    // The selection in "XYZ" starts at 1, so 1 means a bare caret, 2 selects "Y" and 3 selects
    // "YZ".
    QTest::addColumn<int>("receiverSelectionEnd");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("receiver");
    QTest::addColumn<bool>("senderModified");

    QTest::newRow("copy left to right") << "LToRCopy" << true << 1 << "abcdef"
                                        << "XcdYZ" << false;
    QTest::newRow("copy right to left") << "RToLCopy" << false << 1 << "abcdef"
                                        << "XcdYZ" << false;
    QTest::newRow("move left to right") << "LToRCut" << true << 1 << "abef"
                                        << "XcdYZ" << true;
    QTest::newRow("move right to left") << "RToLCut" << false << 1 << "abef"
                                        << "XcdYZ" << true;
    QTest::newRow("context: to the right") << "N12" << true << 1 << "abcdef"
                                           << "XcdYZ" << false;
    QTest::newRow("context: to the left") << "N20" << false << 1 << "abcdef"
                                          << "XcdYZ" << false;
    QTest::newRow("context: move right") << "N14" << true << 1 << "abef"
                                         << "XcdYZ" << true;
    QTest::newRow("context: move left") << "N21" << false << 1 << "abef"
                                        << "XcdYZ" << true;
    // With "Y" selected, "cd" takes its place between "X" and "Z": "XcdZ", where the caret rows
    // give "XcdYZ".
    QTest::newRow("copy replaces a selection") << "LToRCopy" << true << 2 << "abcdef"
                                               << "XcdZ" << false;
    // "YZ" is selected up to the end of the text, so only "X" survives in front of the moved "cd".
    QTest::newRow("move replaces a selection") << "RToLCut" << false << 3 << "abef"
                                               << "Xcd" << true;
}

void TestTransfer::crossPaneCommandsGoThroughTheClipboard() {
    QFETCH(QString, item);
    QFETCH(bool, fromLeft);
    QFETCH(int, receiverSelectionEnd);
    QFETCH(QString, sender);
    QFETCH(QString, receiver);
    QFETCH(bool, senderModified);

    Scene scene;
    // One body serves both directions: the row picks the sender, and the other pane receives.
    Pane *from = fromLeft ? scene.left : scene.right;
    Pane *to = fromLeft ? scene.right : scene.left;
    from->setPlainText("abcdef");
    from->setSelection(2, 4);
    to->setPlainText("XYZ");
    to->setSelection(1, receiverSelectionEnd);

    scene.editor.choose(qPrintable(item));
    QCOMPARE(from->toPlainText(), sender);
    QCOMPARE(to->toPlainText(), receiver);
    // 1 + 2 = 3 in each row, since a replaced selection also starts at 1.
    QCOMPARE(to->cursorPosition(), 3); // after the inserted text
    // "cd" instead of the text from init shows that the command really passed through the
    // clipboard.
    QCOMPARE(clipboard()->text(), "cd");
    QVERIFY(to->isModified());
    // A copy leaves the sender's flag clear and a move sets it. This relies on setPlainText
    // leaving the flag clear during the preparation.
    QCOMPARE(from->isModified(), senderModified);
    // The commands must finish without opening any dialog.
    QVERIFY(scene.answers.seen().isEmpty());
}

void TestTransfer::crossPaneCommandsLeaveTheFocusAlone() {
    Scene scene;
    scene.left->setPlainText("abc");
    scene.left->selectAll();
    scene.left->setFocus();
    // Focus can arrive later than the setFocus call, so this polls the event loop. Without the
    // wait the later focus checks could fail for reasons unrelated to the commands.
    QTRY_VERIFY(scene.left->hasFocus());
    scene.editor.choose("LToRCut");
    QVERIFY(scene.left->hasFocus());
    QCOMPARE(scene.right->toPlainText(), "abc");
    scene.editor.choose("RToLCopy"); // the right pane's selection is empty now
    QVERIFY(scene.left->hasFocus());
}

// Covers both kinds of target in one paste: the caret at 2 splits "left" into "le" and "ft", while
// the right pane's selection covers all 5 characters and is replaced.
void TestTransfer::pasteIntoBoth() {
    Scene scene;
    scene.left->setPlainText("left");
    scene.left->setCursorPosition(2);
    scene.right->setPlainText("right");
    scene.right->setSelection(0, 5);
    clipboard()->setText(QStringLiteral("両方"));
    scene.editor.choose("BothPaste");
    QCOMPARE(scene.left->toPlainText(), "le両方ft");
    QCOMPARE(scene.right->toPlainText(), "両方");
    QVERIFY(scene.left->isModified() && scene.right->isModified());
    QCOMPARE(clipboard()->text(), "両方");

    // Both items paste into the two panes as well. The right caret stays behind the last
    // insertion, so each round adds one more copy there: 1 + 2 = 3. Selecting the left text
    // between the rounds must not disturb that caret.
    for (const char *item : {"N15", "N22"}) {
        scene.editor.choose(item);
        scene.left->selectAll();
    }
    QCOMPARE(scene.right->toPlainText(), "両方両方両方");
}

void TestTransfer::pasteIntoBothWithoutTextChangesNothing() {
    Scene scene;
    scene.left->setPlainText("left");
    scene.right->setPlainText("right");
    // Needed because init has put text on the clipboard, which would otherwise be pasted.
    clipboard()->clear();
    scene.editor.choose("BothPaste");
    QCOMPARE(scene.left->toPlainText(), "left");
    QCOMPARE(scene.right->toPlainText(), "right");
    QVERIFY(!scene.left->isModified() && !scene.right->isModified());
}

// An undo is an edit: even when it brings back the text as it was loaded, the pane counts as
// modified. With nothing to undo the text and the flag stay as they are.
void TestTransfer::undoMarksThePaneModified_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("pane");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("modifiedAfter");
    QTest::newRow("left, back to the loaded text") << "Undo1"
                                                   << "Memo1"
                                                   << "x" << true;
    QTest::newRow("left context menu") << "Undo3"
                                       << "Memo1"
                                       << "x" << true;
    QTest::newRow("right, back to the loaded text") << "Undo2"
                                                    << "Memo2"
                                                    << "x" << true;
    QTest::newRow("right context menu") << "Undo4"
                                        << "Memo2"
                                        << "x" << true;
    // An empty string makes keyClicks send nothing, so the undo stack holds no edit and the flag
    // must stay clear.
    QTest::newRow("nothing to undo") << "Undo1"
                                     << "Memo1"
                                     << "" << false;
}

// The text comes from a real file, not from setPlainText, so that the undo returns to a loaded
// state.
void TestTransfer::undoMarksThePaneModified() {
    QFETCH(QString, item);
    QFETCH(QString, pane);
    QFETCH(QString, typed);
    QFETCH(bool, modifiedAfter);
    Scene scene;
    QFile file(scene.path("a.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("abc") == 3);
    // Closing flushes the three bytes to disk before the editor reads the file.
    file.close();
    Pane *target = pane == "Memo1" ? scene.left : scene.right;
    scene.open(target, file.fileName());
    // The flag has to start clear, or the final comparison would prove nothing about the undo.
    QVERIFY(!target->isModified());
    target->setFocus();
    QTest::keyClicks(target, typed);
    scene.editor.choose(item.toLatin1().constData());
    QCOMPARE(target->toPlainText(), "abc");
    QCOMPARE(target->isModified(), modifiedAfter);
}

// The text control's own undo and redo keys, those no menu item claims, are edits as well: the
// pane stays modified when they bring back the text as it was loaded or saved.
void TestTransfer::panesOwnUndoAndRedoKeysMarkItModified() {
    Scene scene;
    QFile file(scene.path("a.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("abc") == 3);
    file.close();
    scene.open(scene.left, file.fileName());
    scene.left->setFocus();
    // The caret goes behind "abc" so that the typed text reads "abcx", the value expected after
    // the last redo.
    scene.left->moveCursor(QTextCursor::End);
    QTest::keyClicks(scene.left, "x");

    // The bindings depend on the platform. Ctrl+Z is passed over because it would reach the menu
    // item and not the text control.
    const QList<QKeySequence> undoKeys = QKeySequence::keyBindings(QKeySequence::Undo);
    const auto ownUndo =
        std::find_if(undoKeys.cbegin(), undoKeys.cend(), [](const QKeySequence &key) {
            return key != QKeySequence(QStringLiteral("Ctrl+Z"));
        });
    // Stops the test before the iterator is dereferenced when the platform offers no other undo
    // key.
    QVERIFY(ownUndo != undoKeys.cend());
    // A QKeySequence can hold several key combinations; [0] is the first one, split here because
    // keyClick takes key and modifiers separately.
    QTest::keyClick(scene.left, (*ownUndo)[0].key(), (*ownUndo)[0].keyboardModifiers());
    QCOMPARE(scene.left->toPlainText(), "abc");
    QVERIFY(scene.left->isModified());

    const QKeyCombination redo = QKeySequence::keyBindings(QKeySequence::Redo).constFirst()[0];
    // The redo brings back "abcx", and the save makes that the saved text. The undo then leads to
    // "abc", and the second redo returns to exactly what was saved, yet the flag must be set.
    QTest::keyClick(scene.left, redo.key(), redo.keyboardModifiers());
    scene.editor.choose("Save1");
    scene.editor.choose("Undo1");
    QTest::keyClick(scene.left, redo.key(), redo.keyboardModifiers());
    QCOMPARE(scene.left->toPlainText(), "abcx");
    QVERIFY(scene.left->isModified());
}

void TestTransfer::keysWorkFromEitherPane_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    // Each shortcut gets one row per focused pane with the same expected texts, so the result must
    // not depend on where the focus is. That makes 2 x 5 = 10 rows.
    for (const char *focus : {"Memo1", "Memo2"}) {
        const QString pane = QString::fromLatin1(focus);
        // A copy puts "L" in front of "R" because the receiver's caret is at 0; a caret at the end
        // would give "RL" instead.
        QTest::addRow("Ctrl+Q in %s", focus) << pane << QKeySequence("Ctrl+Q") << "L"
                                             << "LR";
        QTest::addRow("Ctrl+E in %s", focus) << pane << QKeySequence("Ctrl+E") << "RL"
                                             << "R";
        // The move gives the same right text as the copy but empties the left pane.
        QTest::addRow("Ctrl+W in %s", focus) << pane << QKeySequence("Ctrl+W") << ""
                                             << "LR";
        QTest::addRow("Ctrl+R in %s", focus) << pane << QKeySequence("Ctrl+R") << "RL"
                                             << "";
        // No pane sends here, so both carets stay at 0 and "clip" lands in front of each letter.
        QTest::addRow("Ctrl+B in %s", focus) << pane << QKeySequence("Ctrl+B") << "clipL"
                                             << "clipR";
    }
}

void TestTransfer::keysWorkFromEitherPane() {
    QFETCH(QString, focus);
    QFETCH(QKeySequence, key);
    QFETCH(QString, left);
    QFETCH(QString, right);

    Scene scene;
    clipboard()->setText("clip");
    scene.left->setPlainText("L");
    scene.left->selectAll();
    scene.right->setPlainText("R");
    scene.right->selectAll();
    Pane *focused = scene.editor.pane(qPrintable(focus));
    // Carets at the start of the panes that do not send, so that the result shows the order.
    scene.left->setCursorPosition(0);
    scene.right->setCursorPosition(0);
    // Setting the caret has dropped the earlier selections, so the sending pane is selected again.
    // The receiver stays unselected, or its letter would be replaced instead of kept.
    if (key == QKeySequence("Ctrl+Q") || key == QKeySequence("Ctrl+W"))
        scene.left->selectAll();
    if (key == QKeySequence("Ctrl+E") || key == QKeySequence("Ctrl+R"))
        scene.right->selectAll();
    focused->setFocus();
    QTRY_VERIFY(focused->hasFocus());
    QTest::keySequence(focused, key);
    QCOMPARE(scene.left->toPlainText(), left);
    QCOMPARE(scene.right->toPlainText(), right);
}

// Text from another program that would take a pane past what a load may bring is refused whole.
void TestTransfer::pasteBeyondThePaneMaximumIsRefused() {
    Scene scene;
    scene.left->setBytes("L");
    scene.right->setBytes("R");
    clipboard()->setText(QString(EditorTextFile::maximumBytes, u'x'));
    scene.editor.choose("BothPaste");
    for (Pane *pane : {scene.left, scene.right}) {
        // Refused whole means the old byte is still there alone: nothing is cut to fit, and the
        // flag stays clear.
        QCOMPARE(pane->bytes(), pane == scene.left ? QByteArray("L") : QByteArray("R"));
        QVERIFY(!pane->isModified());
    }
}

// Two panes together may hold more than one pane can; the joined file holds both.
void TestTransfer::joinedSaveHoldsMoreThanOnePaneCan() {
    Scene scene;
    QByteArray line(78, 'x');
    line.append("\r\n");
    const QByteArray left = line.repeated(EditorTextFile::maximumBytes / line.size());
    scene.left->setBytes(left);
    scene.right->setBytes(line.repeated(1000));
    scene.joinedSave("joined.txt");
    QCOMPARE(QFileInfo(scene.path("joined.txt")).size(), left.size() + 1000 * line.size());
}

void TestTransfer::joinedSaveWritesLeftThenRight_data() {
    QTest::addColumn<QByteArray>("left");
    QTest::addColumn<QByteArray>("right");
    // Expects "abcdef\r\ng": the join adds no line break of its own, even when the left text ends
    // without one.
    QTest::newRow("no line break between: one line") << QByteArray("abc") << QByteArray("def\r\ng");
    QTest::newRow("left ends with a line break") << QByteArray("abc\r\n") << QByteArray("def");
    QTest::newRow("Japanese both") << QByteArray("\x82\xa0\r\n") << QByteArray("\x88\x9f\x81\x5c");
    // An empty pane adds no bytes, so the file equals the other pane's text.
    QTest::newRow("empty right") << QByteArray("abc") << QByteArray();
    QTest::newRow("both empty") << QByteArray() << QByteArray();
}

void TestTransfer::joinedSaveWritesLeftThenRight() {
    QFETCH(QByteArray, left);
    QFETCH(QByteArray, right);
    Scene scene;
    scene.left->setBytes(left);
    scene.right->setBytes(right);
    scene.joinedSave("joined.txt");
    QCOMPARE(bytesOf(scene.path("joined.txt")), left + right);
}

void TestTransfer::joinedSaveLeavesPanesSelectedAndSaved() {
    Scene scene;
    // Queued first because SaveAs1 opens its dialog during choose.
    scene.answers.acceptPath(scene.path("l.txt"));
    QTest::keyClicks(scene.left, "left");
    QTest::keyClick(scene.left, Qt::Key_Return);
    scene.editor.choose("SaveAs1");
    // Typed after the save, so l.txt no longer matches the pane. The later check of its bytes
    // would notice if the joined save wrote that file again.
    QTest::keyClicks(scene.left, "more");
    QTest::keyClicks(scene.right, "right");
    // The name has no extension; the check below expects the file under "joined.txt".
    scene.joinedSave("joined");

    QCOMPARE(bytesOf(scene.path("joined.txt")), QByteArray("left\r\nmoreright"));
    QVERIFY(wholeTextSelected(scene.left));
    QVERIFY(wholeTextSelected(scene.right));
    QVERIFY(!scene.left->isModified() && !scene.right->isModified());
    QCOMPARE(scene.buffer->toPlainText(), "");
    // The right pane is copied last, so its text is what remains on the clipboard.
    QCOMPARE(clipboard()->text(), "right");
    QCOMPARE(scene.left->filePath(), scene.path("l.txt")); // pane file paths unchanged
    QCOMPARE(scene.right->filePath(), "");
    QVERIFY(!scene.buffer->isVisible());
    QCOMPARE(bytesOf(scene.path("l.txt")), QByteArray("left\r\n")); // not written again

    // With both whole texts selected, a cross-pane copy replaces the receiver's whole text.
    scene.editor.choose("LToRCopy");
    QCOMPARE(scene.right->toPlainText(), "left\nmore");
}

// Selecting and copying the panes happens before the dialog is answered, so even a cancelled save
// leaves both texts selected and "R" on the clipboard. The modified flags may clear only after a
// file has been written.
void TestTransfer::joinedSaveCancelledThenConfirmed() {
    Scene scene;
    QTest::keyClicks(scene.left, "L");
    QTest::keyClicks(scene.right, "R");
    scene.joinedSave("");
    QCOMPARE(scene.answers.seenTexts(), QStringList{"SaveDialog1"});
    QVERIFY(scene.left->isModified() && scene.right->isModified());
    QCOMPARE(scene.buffer->toPlainText(), "");
    QVERIFY(wholeTextSelected(scene.left) && wholeTextSelected(scene.right));
    QCOMPARE(clipboard()->text(), "R");

    scene.joinedSave("joined.txt");
    // "LR" once, not twice: the buffer was emptied after the cancelled attempt, so nothing of it
    // reaches the second file.
    QCOMPARE(bytesOf(scene.path("joined.txt")), QByteArray("LR"));
    QVERIFY(!scene.left->isModified() && !scene.right->isModified());

    // Both panes count as saved: Exit closes without a question.
    scene.editor.choose("Exit1");
    QVERIFY(!scene.editor.window().isVisible());
}

// The joined save and the left pane's Save As use the same dialog, so a path accepted in one is
// offered by the other. Both directions are checked.
void TestTransfer::joinedSaveSharesTheLeftSaveDialog() {
    Scene scene;
    scene.joinedSave("joined");
    QVERIFY(QFile::exists(scene.path("joined.txt")));
    scene.answers.cancel();
    scene.editor.choose("SaveAs1");
    // The dialog offers the path of the joined save, already extended.
    QCOMPARE(scene.answers.seen().last().objectName, "SaveDialog1");
    QCOMPARE(scene.answers.seen().last().offeredFileName, "joined.txt");

    // Now the other way round: the left pane is saved as left.htm, and the joined save, item N19,
    // has to offer that name.
    scene.answers.acceptPath(scene.path("left.htm"));
    scene.editor.choose("SaveAs1");
    scene.answers.cancel();
    scene.editor.choose("N19");
    QCOMPARE(scene.answers.seen().last().offeredFileName, "left.htm");
}

void TestTransfer::joinedSaveFailureKeepsTheFlags() {
    Scene scene;
    QTest::keyClicks(scene.left, "L");
    QTest::keyClicks(scene.right, "R");
    // The test never creates the folder "gone", so the file in it cannot be created.
    const QString unwritable = scene.path("gone/joined.txt");
    // Two answers are queued in the order they are used: the path for the save dialog, then OK for
    // the error message.
    scene.answers.acceptPath(unwritable).click("OK");
    scene.editor.choose("N19");
    const SeenModal error = scene.answers.seen().last();
    QCOMPARE(error.icon, QMessageBox::Critical);
    QCOMPARE(error.text, QStringLiteral("ファイル %1 を作成できません.").arg(unwritable));
    QVERIFY(scene.left->isModified() && scene.right->isModified());
    // The buffer is emptied after a failed save too, so the text cannot turn up in a later one.
    QCOMPARE(scene.buffer->toPlainText(), "");
}

// Copying an empty pane copies nothing; the joined file must not take the old clipboard text.
void TestTransfer::joinedSaveOfAnEmptyPaneTakesNothingFromTheClipboard() {
    Scene scene;
    scene.right->setPlainText("right");
    scene.joinedSave("left-empty.txt");
    QCOMPARE(bytesOf(scene.path("left-empty.txt")), QByteArray("right"));

    scene.left->setPlainText("left");
    scene.right->clear();
    // The first joined save left "right" on the clipboard, so the old text is put back for the
    // second case.
    clipboard()->setText("old clipboard");
    scene.joinedSave("right-empty.txt");
    QCOMPARE(bytesOf(scene.path("right-empty.txt")), QByteArray("left"));
    // The empty right pane copied nothing, so the left pane's text, copied before it, is still
    // there.
    QCOMPARE(clipboard()->text(), "left");
}

void TestTransfer::joinedSaveKeepsTheBytesOfRealFiles_data() {
    QTest::addColumn<QString>("leftFile");
    QTest::addColumn<QString>("rightFile");
    QTest::newRow("CP932 text and broken Shift-JIS") << "gakumon_CP932_CRLF.txt"
                                                     << "gakumon_SJIS-2004_CRLF_garbled.txt";
    QTest::newRow("broken Shift-JIS and lone CRs") << "gakumon_SJIS-2004_CRLF_garbled.txt"
                                                   << "rashomon_pg_sjis_loneCR.txt";
    QTest::newRow("HTML and CP932 text") << "chuo-u_yomenai-moji_cp932_crlf.html"
                                         << "gakumon_CP932_CRLF.txt";
}

// Compares measures of the bytes with the recorded ones of each sample, so text that is broken in
// its encoding must also survive loading, joining and saving unchanged.
void TestTransfer::joinedSaveKeepsTheBytesOfRealFiles() {
    QFETCH(QString, leftFile);
    QFETCH(QString, rightFile);
    const auto realText = realTextFolder();
    if (!realText)
        QSKIP("the real text files are not there (SHARED_TESTDATA)");
    const QString leftPath = realText->filePath(leftFile);
    const QString rightPath = realText->filePath(rightFile);

    Scene scene;
    const CodePage cp932("CP932");
    // The buffer gets the same code page as the panes because the joined text passes through it on
    // the way to the file. This is set before the files are opened.
    for (Pane *pane : {scene.left, scene.right, scene.buffer})
        pane->setCodePage(cp932);
    scene.open(scene.left, leftPath);
    scene.open(scene.right, rightPath);
    const RealSample &leftSample = realSample(leftFile);
    const RealSample &rightSample = realSample(rightFile);
    // Checks the loading by itself first, so a failure further down points to the joined save.
    QCOMPARE(measuresOf(scene.left->bytes()), measuresOf(leftSample));
    QCOMPARE(measuresOf(scene.right->bytes()), measuresOf(rightSample));

    scene.joinedSave("joined.txt");
    const QByteArray joined = bytesOf(scene.path("joined.txt"));
    // Equal sums mean that the join neither adds nor loses a byte. This check also has to pass
    // before the splits below, since first and sliced need the position to lie inside the array.
    QCOMPARE(joined.size(), leftSample.size + rightSample.size);
    QCOMPARE(measuresOf(joined.first(leftSample.size)), measuresOf(leftSample));
    QCOMPARE(measuresOf(joined.sliced(leftSample.size)), measuresOf(rightSample));
    // What the right pane left on the clipboard pastes back as the same bytes.
    scene.left->clear();
    scene.editor.choose("Paste1");
    QVERIFY(scene.left->bytes() == scene.right->bytes());
}

// The moc file has to be included after the class because the Q_OBJECT class is defined in this
// source file and not in a header.
DUALPAD_TEST_MAIN(TestTransfer)
#include "test_transfer.moc"
