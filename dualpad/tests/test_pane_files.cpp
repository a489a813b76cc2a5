/*
 * Drives both panes of the editor window through their menu items and checks what ends up in the
 * pane, in the modal boxes and on disk. A test queues its answers in a ModalAnswerer before it
 * calls choose(), because the boxes and dialogs open while that call runs; afterwards it compares
 * what was seen, the pane's text, path and modified flag, and the bytes of the files. The files
 * lie in a temporary folder that init() renews. Where both panes are covered, a loop repeats the
 * steps with the names held in a Side and a new EditorFixture.
 */
#include "EditorTextFile.h"
#include "ModalAnswerer.h"
#include "RealText.h"
#include "TestFiles.h"
#include "WindowTest.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHelpEvent>
#include <QListView>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolTip>

#include <csignal>
#ifdef Q_OS_UNIX
#include "SystemCalls.h"

#include <sys/resource.h>
#include <unistd.h>
#endif

// New, Open, Save and Save As of each pane, through the real window with its boxes and dialogs
// answered by the test, against real files.
class TestPaneFiles : public WindowTest {
    Q_OBJECT

private slots:
    // Qt Test calls this slot before each test function and again before each data row, so no row
    // sees files left by another.
    void init();
    // Qt Test pairs a slot ending in _data with the test of the same name and runs that test once
    // per row.
    void saveAsAppliesTheDefaultExtension_data();
    void saveAsAppliesTheDefaultExtension();
    void saveAsOffersTheExtendedNameNextTime();
    void saveAsReplacesAnExistingFileWithoutAQuestion();
    void saveAsCancelledChangesNothing();
    void saveWritesThePaneFileAndClearsTheFlag();
    void saveWithoutAPathDoesNothing();
    void savedBytesAreThePaneTextWithCrLf();
    void openAppliesTheReadingRules_data();
    void openAppliesTheReadingRules();
    void openOfARealFileSavesItBackUnchanged_data();
    void openOfARealFileSavesItBackUnchanged();
    void openOfTheSameTextLeavesThePaneUntouched();
    void unsavedChangesQuestion_data();
    void unsavedChangesQuestion();
    void newLeavesNothingToUndo();
    void failuresShowTheErrorBoxAndKeepThePane_data();
    void failuresShowTheErrorBoxAndKeepThePane();
    void failedSaveAsStillRemembersTheExtendedPath();
    void saveOntoAFolderFails();
    void fullDiskLeavesTheFileAsItWas();
    void savesKeepTheOtherNamesOfTheFile();
    void aSaveLandsWhereTheNameLeadsWhenAnotherProgramReplacesTheFile();
    void dialogsOfferTheirFiltersAndRememberTheirOwnPath();
    void fileTypeListShowsTheNamesAndStillFilters();
    void tooltipShowsThePaneFilePath();
    void tooltipShowsMarkupInTheNameAsItself_data();
    void tooltipShowsMarkupInTheNameAsItself();

private:
    // Set by init(). Assigning the next one destroys the old QTemporaryDir, which removes its
    // directory with the files in it.
    std::unique_ptr<QTemporaryDir> folder;
    // A file's path as the program shows it, with the system's separators.
    QString path(const QString &name) const {
        // Panes, error messages and tooltips are compared with this form, so on Windows a name
        // such as "my.docs/memo" must come out with backslashes.
        return QDir::toNativeSeparators(folder->filePath(name));
    }
};

namespace {

// These strings must match the program's to the letter: the question is compared with the text
// seen, and the button texts, "&" included, also tell click() which button to press.
const QString question = QStringLiteral("変更されています。保存しますか？");
const QString yes = QStringLiteral("はい(&Y)");
const QString no = QStringLiteral("いいえ(&N)");
const QString cancel = QStringLiteral("キャンセル");

// The menu items and dialogs of one pane.
struct Side {
    // Object names, handed to pane() and choose() or compared with a dialog's objectName. The
    // fifth character of this one, '1' or '2', also serves to build the dialog names in
    // unsavedChangesQuestion().
    const char *pane;
    const char *newItem;
    const char *openItem;
    const char *saveItem;
    const char *saveAsItem;
    const char *openDialog;
    const char *saveDialog;
};
const Side left{"Memo1", "New1", "Open1", "Save1", "SaveAs1", "OpenDialog1", "SaveDialog1"};
const Side right{"Memo2", "New2", "Open2", "Save2", "SaveAs2", "OpenDialog2", "SaveDialog2"};

// A pane holding text the user typed, so modified and without a path.
void typeInto(Pane *pane, const QString &text) {
    // The keys go in at the cursor. Right after open() that is position 0, so typing "my " into a
    // pane showing "file" gives "my file".
    pane->setFocus();
    QTest::keyClicks(pane, text);
}

// Opens a file into a pane through its own Open; the pane must not be modified.
void open(const EditorFixture &editor, const Side &side, const QString &path) {
    // A modified pane would first ask about its changes, and that box would meet the answer meant
    // for the dialog. No answer pending at the end shows that the dialog did open and took the
    // path.
    ModalAnswerer answers;
    answers.acceptPath(path);
    editor.choose(side.openItem);
    QCOMPARE(answers.pendingAnswers(), 0);
    QCOMPARE(answers.unexpectedModals(), 0);
}

} // namespace

void TestPaneFiles::init() {
    // The folder's own path holds no ".", so that the default-extension rule sees only the name.
    folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/dualpad-XXXXXX"));
    QVERIFY(folder->isValid());
    // With a '.' anywhere in the path, "memo" would be written without ".txt", as the "dot in the
    // folder" row shows, and the expected names would not hold. QSKIP in init() skips the test
    // about to run.
    if (folder->path().contains(QLatin1Char('.')))
        QSKIP("the temporary folder's path holds a '.'");
}

void TestPaneFiles::saveAsAppliesTheDefaultExtension_data() {
    // "typed" is the name entered in the dialog, "written" the file that must result, both
    // relative to the test folder.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::newRow("no dot") << "memo"
                            << "memo.txt";
    QTest::newRow("html") << "memo.htm"
                          << "memo.htm";
    QTest::newRow("text") << "memo.txt"
                          << "memo.txt";
    // The rule looks for a dot in the whole path, not just in the file name: the one in "my.docs"
    // is enough to leave "memo" without ".txt".
    QTest::newRow("dot in the folder") << "my.docs/memo"
                                       << "my.docs/memo";
    // A dot with nothing after it counts as well, so the name stays "memo." and does not become
    // "memo.txt".
    QTest::newRow("trailing dot") << "memo."
                                  << "memo.";
}

void TestPaneFiles::saveAsAppliesTheDefaultExtension() {
    QFETCH(QString, typed);
    QFETCH(QString, written);
    // The "dot in the folder" row saves into this folder, and a save into a missing folder ends in
    // the error box.
    QVERIFY(QDir(folder->path()).mkpath(QStringLiteral("my.docs")));
    for (const Side &side : {left, right}) {
        EditorFixture editor;
        Pane *pane = editor.pane(side.pane);
        typeInto(pane, QStringLiteral("abc"));
        ModalAnswerer answers;
        answers.acceptPath(path(typed));
        editor.choose(side.saveAsItem);
        // Exactly one modal: the dialog itself, with neither an overwrite question nor an error
        // box after it.
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().constFirst().objectName, QString::fromLatin1(side.saveDialog));
        QCOMPARE(bytesOf(path(written)), QByteArray("abc"));
        QCOMPARE(pane->filePath(), path(written));
        QVERIFY(!pane->isModified());
        QCOMPARE(pane->toPlainText(), QStringLiteral("abc"));
        // Removed so that the right pane has to create the file itself; the left pane's copy would
        // otherwise satisfy the byte check.
        QFile::remove(path(written));
    }
}

void TestPaneFiles::saveAsOffersTheExtendedNameNextTime() {
    EditorFixture editor;
    typeInto(editor.pane("Memo1"), QStringLiteral("x"));
    {
        ModalAnswerer answers;
        // The first Save As takes the path. The second dialog is held by an inspect() that checks
        // nothing and is then closed by its window, so that seen() has a record of what it
        // offered.
        answers.acceptPath(path("memo")).inspect([](QWidget *) {}).closeWindow();
        editor.choose("SaveAs1");
        editor.choose("SaveAs1");
        QCOMPARE(answers.seen().size(), 2);
        // "memo" was typed but "memo.txt" is offered: the dialog remembers the path after the
        // extension was added. As the folder exists, the path is reported split into name and
        // directory.
        QCOMPARE(answers.seen().at(1).offeredFileName, QStringLiteral("memo.txt"));
        QCOMPARE(answers.seen().at(1).offeredDirectory, folder->path());
    }

    QCOMPARE(bytesOf(path("memo.txt")), QByteArray("x"));

    // Accepting the offered name as it stands saves there, without ".txt" added twice.
    typeInto(editor.pane("Memo1"), QStringLiteral("y"));
    ModalAnswerer again;
    again.acceptOfferedName();
    editor.choose("SaveAs1");
    QCOMPARE(again.seen().size(), 1);
    // The cursor still stood behind the "x", so the "y" typed after it makes "xy".
    QCOMPARE(bytesOf(path("memo.txt")), QByteArray("xy"));
    QVERIFY(!QFile::exists(path("memo.txt.txt")));
    QCOMPARE(editor.pane("Memo1")->filePath(), path("memo.txt"));
    QVERIFY(!editor.pane("Memo1")->isModified());
}

void TestPaneFiles::saveAsReplacesAnExistingFileWithoutAQuestion() {
    // The old text is longer than the new one on purpose: if the file were overwritten without
    // being cut to length, the tail of the old text would show up behind "new".
    writeBytes(path("old.txt"), "a much longer text that was there before");
    EditorFixture editor;
    typeInto(editor.pane("Memo2"), QStringLiteral("new"));
    ModalAnswerer answers;
    answers.acceptPath(path("old.txt"));
    editor.choose("SaveAs2");
    QCOMPARE(answers.seen().size(), 1);
    QCOMPARE(answers.unexpectedModals(), 0);
    QCOMPARE(bytesOf(path("old.txt")), QByteArray("new"));
}

void TestPaneFiles::saveAsCancelledChangesNothing() {
    writeBytes(path("a.txt"), "file");
    EditorFixture editor;
    Pane *pane = editor.pane("Memo1");
    // Opening a file first gives the pane a path, so the test can tell a path that was kept from
    // one that was never set.
    open(editor, left, path("a.txt"));
    typeInto(pane, QStringLiteral("typed "));
    ModalAnswerer answers;
    answers.cancel();
    editor.choose("SaveAs1");
    QCOMPARE(answers.seen().size(), 1);
    QVERIFY(pane->isModified());
    QCOMPARE(pane->filePath(), path("a.txt"));
    // The pane now reads "typed file", while the file must still hold the text it was opened with.
    QCOMPARE(bytesOf(path("a.txt")), QByteArray("file"));
}

void TestPaneFiles::saveWritesThePaneFileAndClearsTheFlag() {
    for (const Side &side : {left, right}) {
        writeBytes(path("a.txt"), "file");
        EditorFixture editor;
        Pane *pane = editor.pane(side.pane);
        open(editor, side, path("a.txt"));
        typeInto(pane, QStringLiteral("my "));
        ModalAnswerer answers;
        editor.choose(side.saveItem);
        // With a path known, Save writes straight to it and opens no dialog or box.
        QVERIFY(answers.seen().isEmpty());
        QCOMPARE(bytesOf(path("a.txt")), QByteArray("my file"));
        QVERIFY(!pane->isModified());
        QCOMPARE(pane->filePath(), path("a.txt"));

        // Unmodified, it is written all the same.
        QFile::remove(path("a.txt"));
        // The file was just removed, so the bytes compared next can come from this save alone.
        editor.choose(side.saveItem);
        QCOMPARE(bytesOf(path("a.txt")), QByteArray("my file"));
    }
}

void TestPaneFiles::saveWithoutAPathDoesNothing() {
    EditorFixture editor;
    Pane *pane = editor.pane("Memo1");
    typeInto(pane, QStringLiteral("typed"));
    ModalAnswerer answers;
    // Save1 meets a modified pane without a path, Save2 an untouched empty one; neither may fall
    // back to the Save As dialog.
    editor.choose("Save1");
    editor.choose("Save2");
    QVERIFY(answers.seen().isEmpty());
    QVERIFY(pane->isModified());
    QVERIFY(pane->filePath().isEmpty());
    // Checks the whole folder rather than one name, so a file written under an unexpected name
    // would be noticed too.
    QVERIFY(QDir(folder->path()).isEmpty());
}

void TestPaneFiles::savedBytesAreThePaneTextWithCrLf() {
    EditorFixture editor;
    Pane *pane = editor.pane("Memo1");
    typeInto(pane, QStringLiteral("a"));
    // Return puts a single "\n" into the pane's text: "a\nb" is three characters in the pane and
    // four bytes in the file.
    QTest::keyClick(pane, Qt::Key_Return);
    QTest::keyClicks(pane, QStringLiteral("b"));
    ModalAnswerer answers;
    answers.acceptPath(path("ab.txt"));
    editor.choose("SaveAs1");
    QCOMPARE(bytesOf(path("ab.txt")), QByteArray("a\r\nb"));

    QTest::keyClick(pane, Qt::Key_Return);
    // Save As gave the pane its path, so from here on Save needs no dialog and the one queued
    // answer is enough.
    editor.choose("Save1");
    // The line end after the last line is written too, which makes six bytes. None is added where
    // the pane has none, as the "a\r\nb" before shows.
    QCOMPARE(bytesOf(path("ab.txt")), QByteArray("a\r\nb\r\n"));

    // Japanese text goes out in the code page, two bytes a character.
    pane->insertPlainText(QStringLiteral("日本"));
    editor.choose("Save1");
    // Six bytes from before plus two for each of the two characters make ten.
    QCOMPARE(bytesOf(path("ab.txt")), QByteArray("a\r\nb\r\n\x93\xfa\x96\x7b"));

    // An empty pane gives an empty file.
    editor.choose("SelectAll1");
    // Select All and Cut empty the pane but leave its path, so the save that follows cuts the
    // existing file to zero bytes.
    editor.choose("Cut1");
    editor.choose("Save1");
    QCOMPARE(bytesOf(path("ab.txt")), QByteArray());
}

void TestPaneFiles::openAppliesTheReadingRules_data() {
    // "file" holds the bytes on disk, "text" what the pane must show, and "savedAgain" the bytes
    // that a Save As of the unchanged pane must write.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("savedAgain");
    // All three kinds of line end become "\n" in the pane and leave it as CR LF, so an LF or CR
    // file does not come back byte for byte.
    QTest::newRow("LF") << QByteArray("a\nb\n") << "a\nb\n" << QByteArray("a\r\nb\r\n");
    QTest::newRow("CR") << QByteArray("a\rb\r") << "a\nb\n" << QByteArray("a\r\nb\r\n");
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << "a\nb\n" << QByteArray("a\r\nb\r\n");
    // The length 5 is needed to get the bytes behind the NUL into the array; without it QByteArray
    // would itself stop at "ab" and the row would test nothing. "cd" never reaches the pane and so
    // is missing from the saved file.
    QTest::newRow("NUL ends the text") << QByteArray("ab\0cd", 5) << "ab" << QByteArray("ab");
    QTest::newRow("Shift-JIS") << QByteArray("\x93\xfa\x96\x7b\r\n\x8c\xea")
                               << QStringLiteral("日本\n語")
                               << QByteArray("\x93\xfa\x96\x7b\r\n\x8c\xea");
    QTest::newRow("empty") << QByteArray() << "" << QByteArray();
}

void TestPaneFiles::openAppliesTheReadingRules() {
    QFETCH(QByteArray, file);
    QFETCH(QString, text);
    QFETCH(QByteArray, savedAgain);
    writeBytes(path("in.txt"), file);
    for (const Side &side : {left, right}) {
        EditorFixture editor;
        Pane *pane = editor.pane(side.pane);
        open(editor, side, path("in.txt"));
        QCOMPARE(pane->toPlainText(), text);
        // Other tests rely on this position: what they type after open() is expected in front of
        // the file's text.
        QCOMPARE(pane->cursorPosition(), 0);
        QCOMPARE(pane->filePath(), path("in.txt"));
        QVERIFY(!pane->isModified());
        ModalAnswerer answers;
        answers.acceptPath(path("out.txt"));
        editor.choose(side.saveAsItem);
        QCOMPARE(bytesOf(path("out.txt")), savedAgain);
    }
}

void TestPaneFiles::openOfARealFileSavesItBackUnchanged_data() {
    QTest::addColumn<QString>("name");
    const auto folder = realTextFolder();
    // This local is the shared test data folder and hides the member of the same name. QSKIP in a
    // _data slot skips the whole test.
    if (!folder)
        QSKIP("the real text files are not there (SHARED_TESTDATA)");
    for (const RealSample &sample : realSamples)
        QTest::newRow(sample.name) << folder->filePath(QString::fromLatin1(sample.name));
}

void TestPaneFiles::openOfARealFileSavesItBackUnchanged() {
    QFETCH(QString, name);
    // Skips just the row of the missing file; the rows of the other samples still run.
    if (!QFile::exists(name))
        QSKIP("the shared test file is missing");
    EditorFixture editor;
    open(editor, right, name);
    ModalAnswerer answers;
    answers.acceptPath(path("copy.txt"));
    editor.choose("SaveAs2");
    // The row carries a full path, but realSample() is asked by the bare file name, the one the
    // row was built from.
    QCOMPARE(measuresOf(bytesOf(path("copy.txt"))),
             measuresOf(realSample(QFileInfo(name).fileName())));
    // An open that put nothing into the pane fails here, whatever the measures say.
    QVERIFY(!editor.pane("Memo2")->toPlainText().isEmpty());
}

void TestPaneFiles::openOfTheSameTextLeavesThePaneUntouched() {
    writeBytes(path("same.txt"), "one\r\ntwo");
    EditorFixture editor;
    Pane *pane = editor.pane("Memo1");
    typeInto(pane, QStringLiteral("one"));
    QTest::keyClick(pane, Qt::Key_Return);
    QTest::keyClicks(pane, QStringLiteral("two"));
    // Together with the undo history, this selection is the trace to look for: replacing the
    // pane's text would put the cursor at 0 and lose it.
    pane->setSelection(1, 3);

    ModalAnswerer answers;
    // The typed text makes the pane modified, so the question comes before the dialog and is
    // answered with No.
    answers.click(no).acceptPath(path("same.txt"));
    editor.choose("Open1");
    QCOMPARE(answers.pendingAnswers(), 0);
    QCOMPARE(pane->selectionStart(), 1);
    QCOMPARE(pane->selectionEnd(), 3);
    // The file reads as "one\ntwo", just what the pane holds, so the text, selection and undo
    // steps stay. The path and the modified flag are taken over from the open all the same.
    QVERIFY(pane->isUndoAvailable());
    QCOMPARE(pane->filePath(), path("same.txt"));
    QVERIFY(!pane->isModified());
}

void TestPaneFiles::unsavedChangesQuestion_data() {
    QTest::addColumn<bool>("isOpen");
    // "save" and "open" accept a path in a dialog, "cancel" cancels one and "Esc" presses the key;
    // any other string is the text of a button to click.
    QTest::addColumn<QStringList>("steps"); // the answers, in order
    // Dialogs are listed without their pane's digit, which the test adds, so that one row serves
    // both panes.
    QTest::addColumn<QStringList>("seen");  // what opened, in order
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("modified");
    QTest::addColumn<QString>("filePath");
    QTest::addColumn<bool>("savedFileWritten");
    const QString typed = QStringLiteral("typedfile"); // typed before the opened file's text
    const QStringList none;
    // Open and New share five rows, with the same question and the same outcome until the command
    // is carried out.
    for (bool isOpen : {true, false}) {
        const char *command = isOpen ? "Open" : "New";
        // What the pane shows once the command has gone through: the other file's text after Open,
        // nothing after New.
        const QString carriedOut = isOpen ? QStringLiteral("other") : QString();
        const QString newPath = isOpen ? QStringLiteral("other.txt") : QString();
        QTest::addRow("%s, Cancel", command)
            << isOpen << QStringList{cancel} << QStringList{question} << typed << true << "file.txt"
            << false;
        QTest::addRow("%s, Esc cancels", command)
            << isOpen << QStringList{"Esc"} << QStringList{question} << typed << true << "file.txt"
            << false;
        // Yes opens the Save As dialog although the pane already has a path. After the save the
        // command is dropped: the pane keeps its text, now unmodified and under the new name, and
        // no open dialog follows.
        QTest::addRow("%s, Yes saves under a new name and stops", command)
            << isOpen << QStringList{yes, "save"} << QStringList{question, "SaveDialog"} << typed
            << false << "saved.txt" << true;
        // A cancelled Save As cancels the command as well, so the text typed is neither saved nor
        // lost.
        QTest::addRow("%s, Yes and the Save As cancelled", command)
            << isOpen << QStringList{yes, "cancel"} << QStringList{question, "SaveDialog"} << typed
            << true << "file.txt" << false;
        QTest::addRow("%s, No", command)
            << isOpen << (isOpen ? QStringList{no, "open"} : QStringList{no})
            << (isOpen ? QStringList{question, "OpenDialog"} : QStringList{question}) << carriedOut
            << false << newPath << false;
    }
    // Stands outside the loop because New has no dialog after No. Answering No does not yet give
    // up the text: the pane stays modified until a file is really opened.
    QTest::newRow("Open, No and the dialog cancelled")
        << true << QStringList{no, "cancel"} << QStringList{question, "OpenDialog"} << typed << true
        << "file.txt" << false;
}

void TestPaneFiles::unsavedChangesQuestion() {
    QFETCH(bool, isOpen);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, seen);
    QFETCH(QString, text);
    QFETCH(bool, modified);
    QFETCH(QString, filePath);
    QFETCH(bool, savedFileWritten);
    writeBytes(path("file.txt"), "file");
    writeBytes(path("other.txt"), "other");
    for (const Side &side : {left, right}) {
        EditorFixture editor;
        Pane *pane = editor.pane(side.pane);
        open(editor, side, path("file.txt"));
        pane->moveCursor(QTextCursor::Start);
        typeInto(pane, QStringLiteral("typed"));

        ModalAnswerer answers;
        // The whole sequence is queued before the command is chosen, since choose() does not come
        // back until the last box has closed.
        for (const QString &step : steps) {
            if (step == QLatin1String("save"))
                answers.acceptPath(path("saved.txt"));
            else if (step == QLatin1String("open"))
                answers.acceptPath(path("other.txt"));
            else if (step == QLatin1String("cancel"))
                answers.cancel();
            else if (step == QLatin1String("Esc"))
                answers.press(Qt::Key_Escape);
            else
                answers.click(step);
        }
        editor.choose(isOpen ? side.openItem : side.newItem);
        // An answer left over means that an expected box never opened; the second count covers
        // boxes that no answer was meant for.
        QCOMPARE(answers.pendingAnswers(), 0);
        QCOMPARE(answers.unexpectedModals(), 0);

        QStringList expectedSeen;
        // For pane "Memo1" the character at index 4 is '1', which turns "SaveDialog" into
        // "SaveDialog1". The question's text does not end in "Dialog" and stays as it is.
        for (const QString &modal : seen)
            expectedSeen << (modal.endsWith(QLatin1String("Dialog"))
                                 ? modal + QLatin1Char(side.pane[4])
                                 : modal);
        QCOMPARE(answers.seenTexts(), expectedSeen);
        if (!answers.seen().isEmpty()) {
            QCOMPARE(answers.seen().constFirst().caption, QStringLiteral("確認"));
            QCOMPARE(answers.seen().constFirst().buttons, (QStringList{yes, no, cancel}));
        }
        QCOMPARE(pane->toPlainText(), text);
        QCOMPARE(pane->isModified(), modified);
        // An empty name stands for a pane without a path; path() would put the folder in front of
        // it and the comparison would fail.
        QCOMPARE(pane->filePath(), filePath.isEmpty() ? QString() : path(filePath));
        QCOMPARE(QFile::exists(path("saved.txt")), savedFileWritten);
        if (savedFileWritten)
            QCOMPARE(bytesOf(path("saved.txt")), QByteArray("typedfile"));
        // Holds for each row: even Yes writes to the newly chosen name and leaves the opened file
        // alone.
        QCOMPARE(bytesOf(path("file.txt")), QByteArray("file"));
        // The right pane must start without this file, or a row expecting no save would find the
        // left pane's.
        QFile::remove(path("saved.txt"));
    }
}

// A cleared pane is empty, unmodified and has nothing to undo, even where it was empty before.
void TestPaneFiles::newLeavesNothingToUndo() {
    for (const Side &side : {left, right}) {
        EditorFixture editor;
        Pane *pane = editor.pane(side.pane);
        typeInto(pane, QStringLiteral("abc"));
        pane->selectAll();
        QTest::keyClick(pane, Qt::Key_Backspace);
        QVERIFY(pane->isEmpty());
        // Deleting the text leaves the pane empty yet modified, with undo steps behind it. New
        // therefore still asks, and has a history to drop although there is no text to remove.
        QVERIFY(pane->isModified());
        ModalAnswerer answers;
        answers.click(no);
        editor.choose(side.newItem);
        QCOMPARE(answers.pendingAnswers(), 0);
        QVERIFY(!pane->isModified());
        QVERIFY(!pane->isUndoAvailable());
        // A step left in the history would bring "abc" back here or set the modified flag again.
        pane->undo();
        QVERIFY(pane->isEmpty());
        QVERIFY(!pane->isModified());
    }
}

void TestPaneFiles::failuresShowTheErrorBoxAndKeepThePane_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("target"); // relative to the test folder
    // "%1" is replaced by the target's full path in the test, as the folder's name is not known
    // here.
    QTest::addColumn<QString>("message");
    QTest::newRow("open a missing file") << "Open"
                                         << "missing.txt"
                                         << "ファイル %1 は開けません.";
    // "file.txt" is a regular file, so nothing can exist below it; the system refuses the path for
    // another reason than a missing name, but the message is the same.
    QTest::newRow("open under a regular file") << "Open"
                                               << "file.txt/inner.txt"
                                               << "ファイル %1 は開けません.";
    QTest::newRow("open a file too large for a pane")
        << "Open"
        << "huge.txt"
        << "文字列の大きさが メモ の制限を越えました.";
    // The folder "gone" is not created, and Save As is expected to fail rather than make it.
    QTest::newRow("save as in a missing folder") << "SaveAs"
                                                 << "gone/memo.txt"
                                                 << "ファイル %1 を作成できません.";
    QTest::newRow("save as under a regular file") << "SaveAs"
                                                  << "file.txt/memo.txt"
                                                  << "ファイル %1 を作成できません.";
}

void TestPaneFiles::failuresShowTheErrorBoxAndKeepThePane() {
    QFETCH(QString, command);
    QFETCH(QString, target);
    QFETCH(QString, message);
    writeBytes(path("file.txt"), "file");
    {
        // Sparse: larger than a pane holds, without taking the disk.
        QFile huge(path("huge.txt"));
        QVERIFY(huge.open(QIODevice::WriteOnly));
        // One byte over the limit. The end of the block closes the file before the editor tries to
        // open it.
        QVERIFY(huge.resize(EditorTextFile::maximumBytes + 1));
    }
    for (const Side &side : {left, right}) {
        EditorFixture editor;
        Pane *pane = editor.pane(side.pane);
        open(editor, side, path("file.txt"));
        // At the end, so that the "+" makes "file+"; the checks below look for that text after the
        // failure.
        pane->moveCursor(QTextCursor::End);
        typeInto(pane, QStringLiteral("+"));

        ModalAnswerer answers;
        // Open would discard the typed text and so asks first. Save As discards nothing and goes
        // straight to its dialog.
        if (command == QLatin1String("Open"))
            answers.click(no);
        answers.acceptPath(path(target)).click(QStringLiteral("OK"));
        editor.choose(command == QLatin1String("Open") ? side.openItem : side.saveAsItem);
        QCOMPARE(answers.pendingAnswers(), 0);
        // The error box comes after the question and the dialog, so it is the last modal whichever
        // command ran.
        const SeenModal &box = answers.seen().constLast();
        QCOMPARE(box.caption, QStringLiteral("ミルフェア"));
        QCOMPARE(box.icon, QMessageBox::Critical);
        // The size message has no "%1", and QString::arg() prints a warning when it finds no place
        // marker to fill.
        QCOMPARE(box.text,
                 message.contains(QLatin1String("%1")) ? message.arg(path(target)) : message);
        QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
        QCOMPARE(pane->toPlainText(), QStringLiteral("file+"));
        QVERIFY(pane->isModified());
        QCOMPARE(pane->filePath(), path("file.txt"));
    }
}

void TestPaneFiles::failedSaveAsStillRemembersTheExtendedPath() {
    EditorFixture editor;
    typeInto(editor.pane("Memo2"), QStringLiteral("x"));
    ModalAnswerer answers;
    // The answers are for the first dialog, the error box that follows its failed save, and the
    // second dialog.
    answers.acceptPath(path("gone/memo")).click(QStringLiteral("OK")).cancel();
    editor.choose("SaveAs2");
    editor.choose("SaveAs2");
    QCOMPARE(answers.pendingAnswers(), 0);
    // Index 0 is the first dialog, 1 the error box and 2 the second dialog. The box already names
    // "memo.txt", so the extension is added before the write is tried.
    QCOMPARE(answers.seen().at(1).text,
             QStringLiteral("ファイル %1 を作成できません.").arg(path("gone/memo.txt")));
    // The folder does not exist, so the dialog offers the path relative to where it opens.
    QVERIFY2(answers.seen().at(2).offeredFileName.endsWith(
                 QDir::toNativeSeparators(QStringLiteral("gone/memo.txt"))),
             qPrintable(answers.seen().at(2).offeredFileName));
    // The dialog remembers the path, but the pane does not take it: a pane gets its path from a
    // save that worked.
    QVERIFY(editor.pane("Memo2")->filePath().isEmpty());
    QVERIFY(editor.pane("Memo2")->isModified());
}

void TestPaneFiles::saveOntoAFolderFails() {
    // The pane's file was replaced by a folder of the same name since it was opened.
    writeBytes(path("file.txt"), "file");
    EditorFixture editor;
    Pane *pane = editor.pane("Memo1");
    open(editor, left, path("file.txt"));
    typeInto(pane, QStringLiteral("+"));
    // The file has to go first, because mkdir() fails where the name is taken.
    QVERIFY(QFile::remove(path("file.txt")));
    QVERIFY(QDir(folder->path()).mkdir(QStringLiteral("file.txt")));
    ModalAnswerer answers;
    answers.click(QStringLiteral("OK"));
    editor.choose("Save1");
    // Save goes to the stored path without a dialog, so the error box is the one modal seen.
    QCOMPARE(answers.seenTexts(),
             QStringList{QStringLiteral("ファイル %1 を作成できません.").arg(path("file.txt"))});
    QVERIFY(pane->isModified());
    QCOMPARE(pane->filePath(), path("file.txt"));
}

void TestPaneFiles::fullDiskLeavesTheFileAsItWas() {
#ifndef Q_OS_UNIX
    QSKIP("Windows has no file size limit to stand for a full disk");
#else
    // A file size limit stands for a full disk: the write stops short of the text.
    writeBytes(path("file.txt"), "file");
    EditorFixture editor;
    Pane *pane = editor.pane("Memo1");
    open(editor, left, path("file.txt"));
    // Makes 20004 bytes with the four of "file", well above the 4096 allowed below.
    pane->insertPlainText(QString(20000, QLatin1Char('x')));

    rlimit previous{};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &previous) == 0);
    rlimit small = previous;
    // Lowers the soft limit alone. A process without privileges cannot raise its hard limit again,
    // so lowering that would bind the tests that follow.
    small.rlim_cur = 4096;
    // Writing past the limit raises SIGXFSZ, which ends the process by default. It is ignored
    // before the limit is set, so that the write fails with an error the editor can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
    ModalAnswerer answers;
    answers.click(QStringLiteral("OK"));
    editor.choose("Save1");
    // Put back before the checks: a failing QCOMPARE returns from the function at once and would
    // leave the limit in force for later tests.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    QCOMPARE(answers.seenTexts(), QStringList{QStringLiteral("ストリームへの書き込みエラー.")});
    QCOMPARE(bytesOf(path("file.txt")), QByteArray("file"));
    QVERIFY(pane->isModified());
    // No partly written helper file may stay beside the original.
    QCOMPARE(QDir(folder->path()).entryList(QDir::Files), QStringList{"file.txt"});
#endif
}

// A file with a second name is written in place by every save, the close handler's Save As
// among them, so that both names keep showing one text.
void TestPaneFiles::savesKeepTheOtherNamesOfTheFile() {
#ifndef Q_OS_UNIX
    QSKIP("the second name is made with the POSIX link(), which Windows' C library lacks");
#else
    writeBytes(path("a.txt"), "file");
    // A hard link: both names lead to the same file, so a write in place through "a.txt" shows
    // under "b.txt", while a new file renamed over "a.txt" would leave "b.txt" with the old text.
    QCOMPARE(::link(QFile::encodeName(path("a.txt")).constData(),
                    QFile::encodeName(path("b.txt")).constData()),
             0);
    EditorFixture editor;
    Pane *pane = editor.pane("Memo1");
    open(editor, left, path("a.txt"));
    typeInto(pane, QStringLiteral("1"));
    editor.choose("Save1");
    QCOMPARE(bytesOf(path("b.txt")), QByteArray("1file"));

    // The cursor stands behind the "1" typed before, hence "12file" below.
    typeInto(pane, QStringLiteral("2"));
    ModalAnswerer answers;
    answers.click(yes).acceptPath(path("a.txt"));
    // close() returns true only if the window accepted it. The answers say Yes to the question and
    // choose the pane's own file again in the Save As dialog.
    QVERIFY(editor.window().close());
    QCOMPARE(answers.seenTexts(),
             (QStringList{QStringLiteral("左は変更されています。保存しますか？"),
                          QStringLiteral("SaveDialog1")}));
    QCOMPARE(bytesOf(path("b.txt")), QByteArray("12file"));
    QCOMPARE(QDir(folder->path()).entryList(QDir::Files), (QStringList{"a.txt", "b.txt"}));
#endif
}

// Another program saves the file (sed -i, another editor: a new file renamed over the name) just
// as the editor takes its lock to write it in place: the text lands in the file the name now
// leads to, the pane is saved, and the other name keeps the text it had.
void TestPaneFiles::aSaveLandsWhereTheNameLeadsWhenAnotherProgramReplacesTheFile() {
#ifndef Q_OS_UNIX
    QSKIP("the file is replaced through the POSIX file code's table of system calls");
#else
    writeBytes(path("a.txt"), "file");
    // The second name is what makes the editor write in place, and it keeps the old file reachable
    // once "a.txt" has been replaced.
    QCOMPARE(::link(QFile::encodeName(path("a.txt")).constData(),
                    QFile::encodeName(path("b.txt")).constData()),
             0);
    EditorFixture editor;
    Pane *pane = editor.pane("Memo1");
    open(editor, left, path("a.txt"));
    typeInto(pane, QStringLiteral("mine "));
    // The lambda below has no captures, and a static variable can be used in it without one.
    static QString renamedOver;
    renamedOver = path("a.txt");
    systemCalls().fcntl = [](int descriptor, int command, struct flock *lock) {
        // Acts on the first write lock alone: std::exchange() empties the name, so further locks
        // during the same save pass through undisturbed and the save can finish.
        if (!renamedOver.isEmpty() && lock->l_type == F_WRLCK) {
            const QString name = std::exchange(renamedOver, QString());
            writeBytes(name + ".new", "theirs");
            ::rename(QFile::encodeName(name + ".new").constData(),
                     QFile::encodeName(name).constData());
        }
        // The descriptor was opened before the rename, so this locks the old file, which by now is
        // reached through "b.txt" alone.
        return SystemCalls::real.fcntl(descriptor, command, lock);
    };
    ModalAnswerer answers;
    editor.choose("Save1");
    // Restored before the checks, as a failing one returns early and would leave the replaced call
    // to the next tests.
    systemCalls() = SystemCalls::real;
    // Still holding the name would mean that no write lock was asked for and the replacement never
    // took place.
    QVERIFY(renamedOver.isEmpty());
    QCOMPARE(answers.seenTexts(), QStringList());
    QVERIFY(!pane->isModified());
    QCOMPARE(bytesOf(path("a.txt")), QByteArray("mine file"));
    QCOMPARE(bytesOf(path("b.txt")), QByteArray("file"));
    // "a.txt.new" was renamed away, and the editor leaves no file of its own behind.
    QCOMPARE(QDir(folder->path()).entryList(QDir::Files), (QStringList{"a.txt", "b.txt"}));
#endif
}

void TestPaneFiles::dialogsOfferTheirFiltersAndRememberTheirOwnPath() {
    writeBytes(path("a.txt"), "a");
    EditorFixture editor;
    ModalAnswerer answers;
    // One answer for each of the five commands below; the first alone chooses a file.
    answers.acceptPath(path("a.txt")).cancel().cancel().cancel().cancel();
    editor.choose("Open1");
    editor.choose("Open1");
    editor.choose("Open2");
    editor.choose("SaveAs1");
    editor.choose("SaveAs2");
    QCOMPARE(answers.pendingAnswers(), 0);
    const QList<SeenModal> &seen = answers.seen();
    QCOMPARE(seen.size(), 5);
    const QStringList filters{QStringLiteral("テキスト文書 (*.txt)"),
                              QStringLiteral("HTML文書 (*.html *.htm)"),
                              QStringLiteral("すべてのファイル (*)")};
    for (const SeenModal &dialog : seen) {
        QCOMPARE(dialog.nameFilters, filters);
        // The dialog reports the type as its list shows it, by name.
        QCOMPARE(dialog.selectedNameFilter, QStringLiteral("テキスト文書"));
        // AnyFile lets a name be accepted that does not exist, for opening too, so a missing file
        // gets the editor's error box.
        QCOMPARE(dialog.fileMode, QFileDialog::AnyFile);
        QVERIFY(dialog.options.testFlag(QFileDialog::DontUseNativeDialog));
        // Keeps the dialog from asking before a file is replaced, which the Save As test with an
        // existing file depends on.
        QVERIFY(dialog.options.testFlag(QFileDialog::DontConfirmOverwrite));
        // The ".txt" is thus not added by the dialog; QFileDialog would do so itself if a default
        // suffix were set.
        QVERIFY(dialog.defaultSuffix.isEmpty());
    }
    QCOMPARE(seen.at(0).caption, QStringLiteral("開く"));
    QCOMPARE(seen.at(0).acceptMode, QFileDialog::AcceptOpen);
    QCOMPARE(seen.at(3).caption, QStringLiteral("名前を付けて保存"));
    QCOMPARE(seen.at(3).acceptMode, QFileDialog::AcceptSave);
    // Each dialog object remembers only what was chosen in it.
    QCOMPARE(seen.at(1).objectName, QStringLiteral("OpenDialog1"));
    // The second Open1 offers the file chosen in the first.
    QCOMPARE(seen.at(1).offeredFileName, QStringLiteral("a.txt"));
    QCOMPARE(seen.at(2).objectName, QStringLiteral("OpenDialog2"));
    QVERIFY(seen.at(2).offeredFileName.isEmpty());
    // SaveDialog1 offers nothing, although its pane has "a.txt" open: the pane's path is not
    // passed on to it.
    QVERIFY(seen.at(3).offeredFileName.isEmpty());
}

// The file-type list names the types without their patterns, and each type still filters.
void TestPaneFiles::fileTypeListShowsTheNamesAndStillFilters() {
    const QStringList files{"a.txt", "b.html", "c.htm", "d", "e.dat"};
    for (const QString &name : files)
        writeBytes(path(name), "a");
    const QStringList names{QStringLiteral("テキスト文書"), QStringLiteral("HTML文書"),
                            QStringLiteral("すべてのファイル")};
    // In step with the names above: index 0 is what the first type shows, and so on. The last
    // entry can reuse the file list because that is already in sorted order.
    const QList<QStringList> shownByType{{"a.txt"}, {"b.html", "c.htm"}, files};
    EditorFixture editor;
    QList<QStringList> typesSeen;
    QList<QList<QStringList>> filesSeen;
    // Runs while a dialog is open. QVERIFY returns from this lambda alone, but then nothing is
    // recorded and the comparison at the end of the test fails.
    const auto look = [&](QWidget *modal) {
        auto *types = modal->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        auto *list = modal->findChild<QListView *>(QStringLiteral("listView"));
        QVERIFY(types && list);
        // The dialog's file model fills and filters in the background, so the list is polled for
        // up to two seconds. The names actually found are returned, not the wait's result, so a
        // mismatch shows them in the failure message.
        const auto listed = [list](const QStringList &expected) {
            const auto names = [list] {
                QStringList names;
                for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
                    names << list->model()->index(row, 0, list->rootIndex()).data().toString();
                // Sorted so that the order of the view does not matter.
                names.sort();
                return names;
            };
            (void)QTest::qWaitFor([&] { return names() == expected; }, 2000);
            return names();
        };
        QStringList typeTexts{types->currentText()};
        // The first type filters from the start.
        QList<QStringList> shown{listed(shownByType.constFirst())};
        for (int index = 0; index < types->count(); ++index) {
            typeTexts << types->itemText(index);
            // As the user picking the type from the list.
            types->setCurrentIndex(index);
            // setCurrentIndex() does not emit activated(), which Qt keeps for a choice by the user
            // and which the dialog's filtering listens to.
            emit types->activated(index);
            // value() gives an empty list for an index past the end, so a surplus type makes the
            // comparison fail rather than crash.
            shown << listed(shownByType.value(index));
        }
        typesSeen << typeTexts;
        filesSeen << shown;
    };
    ModalAnswerer answers;
    // Each dialog first accepts a file in the test folder, so that it opens there when it is
    // looked at. The save also leaves the pane unmodified, and the second Open1 asks no question.
    answers.acceptPath(path("a.txt")).acceptPath(path("a.txt"));
    // inspect() leaves the dialog open, so each look needs a cancel() of its own.
    answers.inspect(look).cancel().inspect(look).cancel();
    editor.choose("Open1");
    editor.choose("SaveAs1");
    editor.choose("Open1");
    editor.choose("SaveAs1");
    QCOMPARE(answers.pendingAnswers(), 0);
    // Four entries: the type selected at the start, then the three from the list. The expected
    // files are built the same way.
    const QStringList expectedTypes = QStringList{names.constFirst()} + names;
    const QList<QStringList> expectedFiles =
        QList<QStringList>{shownByType.constFirst()} + shownByType;
    QCOMPARE(typesSeen, (QList<QStringList>{expectedTypes, expectedTypes}));
    QCOMPARE(filesSeen, (QList<QList<QStringList>>{expectedFiles, expectedFiles}));
}

namespace {
// The text of the tooltip the pane shows when the mouse rests on it, as the user reads it.
QString hoverText(Pane *pane) {
    QToolTip::hideText();
    // Hiding a tooltip can be delayed, and one still on screen would be taken for the answer to
    // the new event.
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }))
        return QStringLiteral("(the previous tooltip never went away)");
    const QPoint inside(30, 30);
    // Sent straight to the viewport with its local and global position, so neither a real mouse
    // nor the hover delay is needed.
    QHelpEvent event(QEvent::ToolTip, inside, pane->viewport()->mapToGlobal(inside));
    QApplication::sendEvent(pane->viewport(), &event);
    // The empty string stands for no tooltip; QCOMPARE treats it as equal to QString().
    if (!QToolTip::isVisible())
        return {};
    const QString shown = QToolTip::text();
    if (!Qt::mightBeRichText(shown))
        return shown;
    QTextDocument document;
    // For a tooltip that Qt would show as rich text, the HTML is rendered back to plain text, so
    // "&amp;lt;" reads "&lt;" just as on screen.
    document.setHtml(shown);
    return document.toPlainText();
}
} // namespace

void TestPaneFiles::tooltipShowsThePaneFilePath() {
    writeBytes(path("a.txt"), "a");
    EditorFixture editor;
    Pane *pane = editor.pane("Memo1");
    // A pane without a path shows no tooltip at all, and New brings it back to that state below.
    QCOMPARE(hoverText(pane), QString());
    open(editor, left, path("a.txt"));
    QCOMPARE(hoverText(pane), path("a.txt"));
    editor.choose("New1");
    QCOMPARE(hoverText(pane), QString());
    QVERIFY(pane->bytes().isEmpty());
    QVERIFY(!pane->isModified());
}

void TestPaneFiles::tooltipShowsMarkupInTheNameAsItself_data() {
    QTest::addColumn<QString>("name");
    // Put into HTML unescaped, this name would be displayed as "a<b.txt".
    QTest::newRow("entity") << QStringLiteral("a&lt;b.txt");
#ifndef Q_OS_WIN // Windows file names cannot hold < and >
    // Unescaped, the tag would vanish and "bold.txt" would remain. The next row adds two spaces in
    // a row, which HTML normally shows as one.
    QTest::newRow("tag") << QStringLiteral("<b>bold.txt");
    QTest::newRow("tag and spaces") << QStringLiteral("<i>a  b.txt");
#endif
}

void TestPaneFiles::tooltipShowsMarkupInTheNameAsItself() {
    QFETCH(QString, name);
    writeBytes(path(name), "a");
    EditorFixture editor;
    for (const Side &side : {left, right}) {
        Pane *pane = editor.pane(side.pane);
        open(editor, side, path(name));
        QCOMPARE(hoverText(pane), path(name));
    }
    // Qt on Windows gives a tooltip no parent, so it would outlive the window.
    QToolTip::hideText();
    // Waits, since hiding may take effect later than the call.
    QTRY_VERIFY(!QToolTip::isVisible());
}

DUALPAD_TEST_MAIN(TestPaneFiles)
#include "test_pane_files.moc"
