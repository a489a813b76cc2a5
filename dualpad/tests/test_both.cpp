#include "Scene.h"
#include "WindowTest.h"

#include <QFile>
#include <QtTest>

#include <memory>

namespace {
const QString unsavedQuestion = QStringLiteral("変更されています。保存しますか？");
const QString answerEveryNotice =
    QStringLiteral("保存するかいいえをすべて押してからもう１度選んでください。");
const QString leftQuestion = QStringLiteral("左は変更されています。保存しますか？");
const QString rightQuestion = QStringLiteral("右は変更されています。保存しますか？");
const QString yes = QStringLiteral("はい(&Y)");
const QString no = QStringLiteral("いいえ(&N)");
const QString cancel = QStringLiteral("キャンセル");
const QStringList yesNo{yes, no};
const QStringList yesNoCancel{yes, no, cancel};

// A file a row's save answer writes, and the dialog that answer went to, once it went.
struct Save {
    QString path;
    QString dialog;
};
// Shared with the answerer's checks, which fill in the dialogs.
using Saves = std::shared_ptr<QList<Save>>;

// Types into the panes a row marks as modified, and queues the row's answers: a button text,
// "Esc", "close box" (the box's title-bar close), "save" or "open" to accept the save or open
// dialog, or "dismiss" to cancel a dialog. Each save goes to a file of its own, listed in the
// result; "open" opens both.txt.
Saves prepare(Scene &scene, bool leftModified, bool rightModified, const QStringList &answers) {
    if (leftModified)
        scene.type(scene.left, "L");
    if (rightModified)
        scene.type(scene.right, "R");
    const Saves saves = std::make_shared<QList<Save>>();
    for (const QString &answer : answers) {
        if (answer == "open") {
            scene.answers.acceptPath(scene.path("both.txt"));
        } else if (answer == "save") {
            const qsizetype index = saves->size();
            saves->append({scene.path("saved%1.txt").arg(index), {}});
            scene.answers
                .inspect([saves, index](QWidget *dialog) {
                    (*saves)[index].dialog = dialog->objectName();
                })
                .acceptPath(saves->at(index).path);
        } else if (answer == "dismiss") {
            scene.answers.cancel();
        } else if (answer == "Esc") {
            scene.answers.press(Qt::Key_Escape);
        } else if (answer == "close box") {
            scene.answers.closeWindow();
        } else {
            scene.answers.click(answer);
        }
    }
    return saves;
}

// Each save wrote what prepare() typed into the pane whose dialog it answered.
void checkSaved(const Saves &saves) {
    const QMap<QString, QByteArray> typed{{"SaveDialog1", "L"}, {"SaveDialog2", "R"}};
    for (const Save &save : *saves) {
        QVERIFY2(typed.contains(save.dialog),
                 qPrintable(save.path + " was offered by no save dialog: " + save.dialog));
        QCOMPARE(bytesOf(save.path), typed.value(save.dialog));
    }
}
} // namespace

class TestBoth : public WindowTest {
    Q_OBJECT

private slots:
    void newClearsBothAndEachAsksItsOwn();
    void saveWritesBothAndSkipsPanesWithoutPath();
    void saveStopsWhenTheLeftSaveFails();
    void saveAsRunsBothDialogsEvenWhenTheFirstIsCancelled();
    void saveAsStopsWhenTheLeftSaveAsFails();

    void openAsksAboutEachPane_data();
    void openAsksAboutEachPane();
    void openLoadsOneFileIntoBoth();
    void saveOfOneFileInBothKeepsTheLeftEditsAskedAbout_data();
    void saveOfOneFileInBothKeepsTheLeftEditsAskedAbout();
    void openReadsTheFileOnceForBoth_data();
    void openReadsTheFileOnceForBoth();
    void openOfMissingFileKeepsBothPanes();

    void exitAndClosingAskAboutEachPane_data();
    void exitAndClosingAskAboutEachPane();

    void askingCommandsStopWhenTheLeftSaveAsFails_data();
    void askingCommandsStopWhenTheLeftSaveAsFails();
};

void TestBoth::newClearsBothAndEachAsksItsOwn() {
    Scene scene;
    scene.load(scene.right, "r.txt", "right");
    scene.type(scene.left, "left");
    scene.answers.click(cancel);
    scene.editor.choose("New3");
    // The left question was cancelled; the right pane, not modified, is cleared all the same.
    QCOMPARE(scene.answers.seenTexts(), QStringList({"OpenDialog2", unsavedQuestion}));
    QCOMPARE(scene.answers.seen().at(1).buttons, yesNoCancel);
    QCOMPARE(scene.left->toPlainText(), "left");
    QCOMPARE(scene.right->toPlainText(), "");
    QCOMPARE(scene.right->filePath(), "");

    scene.type(scene.right, "again");
    scene.answers.click(no).click(no);
    scene.editor.choose("New3");
    QCOMPARE(scene.left->toPlainText(), "");
    QCOMPARE(scene.right->toPlainText(), "");
    QVERIFY(!scene.left->isModified() && !scene.right->isModified());
}

void TestBoth::saveWritesBothAndSkipsPanesWithoutPath() {
    Scene scene;
    scene.type(scene.left, "x");
    scene.type(scene.right, "y");
    scene.editor.choose("Save3"); // neither pane has a path: nothing at all
    QVERIFY(scene.answers.seen().isEmpty());
    QVERIFY(scene.left->isModified() && scene.right->isModified());

    scene.answers.click(no); // the right pane's own Open asks about its typing first
    scene.load(scene.right, "r.txt", "r");
    scene.type(scene.right, "2");
    scene.editor.choose("Save3");
    QCOMPARE(bytesOf(scene.path("r.txt")), QByteArray("2r"));
    QVERIFY(scene.left->isModified());
    QVERIFY(!scene.right->isModified());

    scene.answers.click(no);
    scene.load(scene.left, "l.txt", "l");
    scene.type(scene.left, "1");
    scene.editor.choose("Save3");
    QCOMPARE(bytesOf(scene.path("l.txt")), QByteArray("1l"));
    QVERIFY(!scene.left->isModified());
}

void TestBoth::saveStopsWhenTheLeftSaveFails() {
    Scene scene;
    QVERIFY(QDir(scene.folder.path()).mkdir("gone"));
    scene.load(scene.left, "gone/x.txt", "l");
    scene.load(scene.right, "r.txt", "r");
    QVERIFY(QDir(scene.folder.filePath("gone")).removeRecursively());
    scene.type(scene.left, "1");
    scene.type(scene.right, "2");
    scene.answers.click("OK");
    scene.editor.choose("Save3");
    QCOMPARE(scene.answers.seen().last().icon, QMessageBox::Critical);
    QCOMPARE(bytesOf(scene.path("r.txt")), QByteArray("r")); // the right Save did not run
    QVERIFY(scene.left->isModified() && scene.right->isModified());
}

void TestBoth::saveAsRunsBothDialogsEvenWhenTheFirstIsCancelled() {
    Scene scene;
    scene.type(scene.left, "1");
    scene.type(scene.right, "2");
    scene.answers.cancel().acceptPath(scene.path("right"));
    scene.editor.choose("SaveAs3");
    QCOMPARE(scene.answers.seenTexts(), QStringList({"SaveDialog1", "SaveDialog2"}));
    QCOMPARE(bytesOf(scene.path("right.txt")), QByteArray("2"));
    QCOMPARE(scene.right->filePath(), scene.path("right.txt"));
    QVERIFY(scene.left->isModified());
    QVERIFY(!scene.right->isModified());
}

void TestBoth::saveAsStopsWhenTheLeftSaveAsFails() {
    Scene scene;
    scene.answers.acceptPath(scene.unwritable()).click("OK");
    scene.editor.choose("SaveAs3");
    QCOMPARE(scene.answers.seen().size(), 2);
    QCOMPARE(scene.answers.seen().at(1).icon, QMessageBox::Critical);
}

// Answers as prepare() takes them. Expected: the boxes and dialogs in the order seen.
void TestBoth::openAsksAboutEachPane_data() {
    QTest::addColumn<bool>("leftModified");
    QTest::addColumn<bool>("rightModified");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<bool>("leftStillModified");
    QTest::addColumn<bool>("rightStillModified");

    const QString q = unsavedQuestion, n = answerEveryNotice;
    QTest::newRow("neither modified") << false << false << QStringList{"open"}
                                      << QStringList{"OpenDialog1"} << true << false << false;
    QTest::newRow("left No: notice, then the dialog at once")
        << true << false << QStringList{no, "OK", "open"} << QStringList{q, n, "OpenDialog1"}
        << true << false << false;
    QTest::newRow("left Yes saved: no notice")
        << true << false << QStringList{yes, "save", "open"}
        << QStringList{q, "SaveDialog1", "OpenDialog1"} << true << false << false;
    QTest::newRow("left Yes, Save As cancelled: ends")
        << true << false << QStringList{yes, "dismiss"} << QStringList{q, "SaveDialog1"} << false
        << true << false;
    QTest::newRow("left Cancel") << true << true << QStringList{cancel} << QStringList{q} << false
                                 << true << true;
    QTest::newRow("right Yes saved: notice, then the dialog")
        << false << true << QStringList{yes, "save", "OK", "open"}
        << QStringList{q, "SaveDialog2", n, "OpenDialog1"} << true << false << false;
    QTest::newRow("right Yes, Save As cancelled: notice, then ends")
        << false << true << QStringList{yes, "dismiss", "OK"} << QStringList{q, "SaveDialog2", n}
        << false << false << true;
    QTest::newRow("right No: notice, then the dialog")
        << false << true << QStringList{no, "OK", "open"} << QStringList{q, n, "OpenDialog1"}
        << true << false << false;
    QTest::newRow("left No, right Cancel: the left stays unmarked")
        << true << true << QStringList{no, "OK", cancel} << QStringList{q, n, q} << false << false
        << true;
    QTest::newRow("both No, dialog cancelled")
        << true << true << QStringList{no, "OK", no, "OK", "dismiss"}
        << QStringList{q, n, q, n, "OpenDialog1"} << false << false << false;
}

void TestBoth::openAsksAboutEachPane() {
    QFETCH(bool, leftModified);
    QFETCH(bool, rightModified);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, expected);
    QFETCH(bool, opened);
    QFETCH(bool, leftStillModified);
    QFETCH(bool, rightStillModified);

    Scene scene;
    writeBytes(scene.path("both.txt"), "both\r\nfile");
    const Saves saves = prepare(scene, leftModified, rightModified, answers);
    scene.editor.choose("Open3");

    QCOMPARE(scene.answers.seenTexts(), expected);
    QCOMPARE(scene.answers.unexpectedModals(), 0);
    QCOMPARE(scene.answers.pendingAnswers(), 0);
    for (const SeenModal &seen : scene.answers.seen()) {
        if (seen.text == unsavedQuestion)
            QCOMPARE(seen.buttons, yesNoCancel);
        if (seen.text == answerEveryNotice)
            QCOMPARE(seen.buttons, QStringList{"OK"});
    }
    QCOMPARE(scene.left->toPlainText() == "both\nfile", opened);
    QCOMPARE(scene.right->toPlainText() == "both\nfile", opened);
    QCOMPARE(scene.left->isModified(), leftStillModified);
    QCOMPARE(scene.right->isModified(), rightStillModified);
    checkSaved(saves);
}

void TestBoth::openLoadsOneFileIntoBoth() {
    Scene scene;
    const QByteArray bytes("\x82\xa0\x82\xa2\r\nline 2\r\n");
    writeBytes(scene.path("both.txt"), bytes);
    scene.answers.acceptPath(scene.path("both.txt"));
    scene.editor.choose("Open3");
    QCOMPARE(scene.left->bytes(), bytes);
    QCOMPARE(scene.right->bytes(), bytes);
    QCOMPARE(scene.left->filePath(), scene.path("both.txt"));
    QCOMPARE(scene.right->filePath(), scene.path("both.txt"));
    QCOMPARE(scene.left->cursorPosition(), 0);
    QCOMPARE(scene.right->cursorPosition(), 0);

    // Both panes now save to that one file; the right Save runs last.
    scene.type(scene.left, "L");
    scene.type(scene.right, "R");
    scene.editor.choose("Save3");
    QCOMPARE(bytesOf(scene.path("both.txt")), "R" + bytes);
}

// After the both-pane Open both panes save to one file, and the right Save writes over the left
// one: the left pane's edits, no longer in the file, are asked about again when the editor ends.
void TestBoth::saveOfOneFileInBothKeepsTheLeftEditsAskedAbout_data() {
    QTest::addColumn<bool>("leftEdited");
    QTest::addColumn<bool>("rightEdited");
    QTest::addColumn<QByteArray>("saved");
    QTest::addColumn<bool>("leftModified");
    QTest::newRow("both edited") << true << true << QByteArray("Rboth") << true;
    QTest::newRow("left edited") << true << false << QByteArray("both") << true;
    QTest::newRow("right edited") << false << true << QByteArray("Rboth") << false;
    QTest::newRow("neither edited") << false << false << QByteArray("both") << false;
}

void TestBoth::saveOfOneFileInBothKeepsTheLeftEditsAskedAbout() {
    QFETCH(bool, leftEdited);
    QFETCH(bool, rightEdited);
    QFETCH(QByteArray, saved);
    QFETCH(bool, leftModified);
    Scene scene;
    writeBytes(scene.path("both.txt"), "both");
    prepare(scene, false, false, {"open"});
    scene.editor.choose("Open3");
    prepare(scene, leftEdited, rightEdited, {});
    scene.editor.choose("Save3");
    QCOMPARE(bytesOf(scene.path("both.txt")), saved);
    QCOMPARE(scene.left->isModified(), leftModified);
    QVERIFY(!scene.right->isModified());
}

void TestBoth::openReadsTheFileOnceForBoth_data() {
    QTest::addColumn<QString>("change");
    QTest::newRow("replaced") << "replaced";
    QTest::newRow("removed") << "removed";
}

// The file changes as soon as a pane has taken its text, before the other pane could read it
// again: both panes hold the text as it was read, under its path.
void TestBoth::openReadsTheFileOnceForBoth() {
    QFETCH(QString, change);
    Scene scene;
    const QString path = scene.path("both.txt");
    const QByteArray bytes("first\r\nread");
    writeBytes(path, bytes);
    bool changed = false;
    const auto changeTheFile = [&] {
        if (std::exchange(changed, true))
            return;
        if (change == "replaced")
            writeBytes(path, "another file");
        else
            QVERIFY(QFile::remove(path));
    };
    for (Pane *pane : {scene.left, scene.right})
        connect(pane, &Pane::textChanged, pane, changeTheFile);
    scene.answers.acceptPath(path);
    scene.editor.choose("Open3");
    QVERIFY(changed);
    QCOMPARE(scene.answers.seenTexts(), QStringList{"OpenDialog1"});
    for (Pane *pane : {scene.left, scene.right}) {
        QCOMPARE(pane->bytes(), bytes);
        QCOMPARE(pane->filePath(), path);
        QVERIFY(!pane->isModified());
    }
}

void TestBoth::openOfMissingFileKeepsBothPanes() {
    Scene scene;
    // The left path comes from a Save As, so that OpenDialog1 offers no file of its own.
    scene.type(scene.left, "1left");
    scene.answers.acceptPath(scene.path("l.txt"));
    scene.editor.choose("SaveAs1");
    scene.load(scene.right, "r.txt", "right");
    scene.type(scene.left, "!");
    scene.type(scene.right, "2");
    scene.answers.click(no).click("OK").click(no).click("OK");
    scene.answers.acceptPath(scene.path("missing.txt")).click("OK");
    scene.editor.choose("Open3");
    const SeenModal error = scene.answers.seen().last();
    QCOMPARE(error.icon, QMessageBox::Critical);
    QCOMPARE(error.text,
             QStringLiteral("ファイル %1 は開けません.").arg(scene.path("missing.txt")));
    QCOMPARE(scene.left->toPlainText(), "1left!");
    QCOMPARE(scene.right->toPlainText(), "2right");
    QCOMPARE(scene.left->filePath(), scene.path("l.txt"));
    QCOMPARE(scene.right->filePath(), scene.path("r.txt"));
    // The flags cleared by the answers No stay cleared, and the typing is still there to undo.
    QVERIFY(!scene.left->isModified() && !scene.right->isModified());
    scene.left->undo();
    scene.right->undo();
    QCOMPARE(scene.left->toPlainText(), "1left");
    QCOMPARE(scene.right->toPlainText(), "right");
}

// Exit asks with Yes, No and Cancel and may be cancelled; closing asks with Yes and No only, and
// stays open only where a Save As the user asked for did not save. Answers as prepare() takes
// them; expected: the boxes and dialogs in the order seen.
void TestBoth::exitAndClosingAskAboutEachPane_data() {
    QTest::addColumn<QString>("command"); // "Exit1", or "close" for the window's close
    QTest::addColumn<bool>("leftModified");
    QTest::addColumn<bool>("rightModified");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("leftStillModified");

    const QString l = leftQuestion, r = rightQuestion;
    const QString exit = "Exit1", close = "close";
    QTest::newRow("Exit, nothing modified closes at once")
        << exit << false << false << QStringList{} << QStringList{} << true << false;
    QTest::newRow("Exit, left No, right No")
        << exit << true << true << QStringList{no, no} << QStringList{l, r} << true << false;
    QTest::newRow("Exit, left Yes saved, right Yes saved")
        << exit << true << true << QStringList{yes, "save", yes, "save"}
        << QStringList{l, "SaveDialog1", r, "SaveDialog2"} << true << false;
    QTest::newRow("Exit, left Cancel: open, right not asked")
        << exit << true << true << QStringList{cancel} << QStringList{l} << false << true;
    QTest::newRow("Exit, left No, right Cancel: open, left unmarked")
        << exit << true << true << QStringList{no, cancel} << QStringList{l, r} << false << false;
    QTest::newRow("Exit, left No, right Yes cancelled: open, left unmarked")
        << exit << true << true << QStringList{no, yes, "dismiss"}
        << QStringList{l, r, "SaveDialog2"} << false << false;
    QTest::newRow("Exit, left Yes cancelled: right still asked, then open")
        << exit << true << true << QStringList{yes, "dismiss", no}
        << QStringList{l, "SaveDialog1", r} << false << true;
    QTest::newRow("Exit, Esc on the question is Cancel")
        << exit << true << false << QStringList{"Esc"} << QStringList{l} << false << true;

    QTest::newRow("closing, nothing modified")
        << close << false << false << QStringList{} << QStringList{} << true << false;
    QTest::newRow("closing, Esc on both answers No")
        << close << true << true << QStringList{"Esc", "Esc"} << QStringList{l, r} << true << true;
    QTest::newRow("closing, close box on both answers No")
        << close << true << true << QStringList{"close box", "close box"} << QStringList{l, r}
        << true << true;
    QTest::newRow("closing, left Yes saved, right No")
        << close << true << true << QStringList{yes, "save", no} << QStringList{l, "SaveDialog1", r}
        << true << false;
    QTest::newRow("closing, right only, Yes saved")
        << close << false << true << QStringList{yes, "save"} << QStringList{r, "SaveDialog2"}
        << true << false;
    // Closing now would lose the changes that the user asked to keep.
    QTest::newRow("closing, left Yes, Save As cancelled: stays open, right not asked")
        << close << true << true << QStringList{yes, "dismiss"} << QStringList{l, "SaveDialog1"}
        << false << true;
    // A No while closing lets the changes go with the window, but marks nothing saved: as the
    // window stays open, they are still marked.
    QTest::newRow("closing, right Yes, Save As cancelled: stays open")
        << close << true << true << QStringList{no, yes, "dismiss"}
        << QStringList{l, r, "SaveDialog2"} << false << true;
}

void TestBoth::exitAndClosingAskAboutEachPane() {
    QFETCH(QString, command);
    QFETCH(bool, leftModified);
    QFETCH(bool, rightModified);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, expected);
    QFETCH(bool, closed);
    QFETCH(bool, leftStillModified);

    Scene scene;
    const Saves saves = prepare(scene, leftModified, rightModified, answers);
    if (command == "close")
        QCOMPARE(scene.editor.window().close(), closed);
    else
        scene.editor.choose(qPrintable(command));

    // Exit's own closing asks nothing more: the close handler finds nothing modified.
    QCOMPARE(scene.answers.seenTexts(), expected);
    QCOMPARE(scene.answers.unexpectedModals(), 0);
    for (const SeenModal &seen : scene.answers.seen()) {
        if (seen.text == leftQuestion || seen.text == rightQuestion)
            QCOMPARE(seen.buttons, command == "close" ? yesNo : yesNoCancel);
    }
    QCOMPARE(scene.editor.window().isVisible(), !closed);
    QCOMPARE(scene.left->isModified(), leftStillModified);
    if (!closed) // the changes are still there to be saved
        QVERIFY(scene.left->isModified() || scene.right->isModified());
    checkSaved(saves);
}

// A failed Save As of the left pane, which the command's question ran, stops the command: the
// right pane is not asked about, and both panes keep their changes.
void TestBoth::askingCommandsStopWhenTheLeftSaveAsFails_data() {
    QTest::addColumn<QString>("command");
    QTest::newRow("New") << "New3";
    QTest::newRow("Open") << "Open3";
    QTest::newRow("Exit") << "Exit1";
    QTest::newRow("closing") << "close";
}

void TestBoth::askingCommandsStopWhenTheLeftSaveAsFails() {
    QFETCH(QString, command);
    Scene scene;
    scene.type(scene.left, "left");
    scene.type(scene.right, "right");
    scene.answers.click(yes).acceptPath(scene.unwritable()).click("OK");
    if (command == "close")
        QVERIFY(!scene.editor.window().close());
    else
        scene.editor.choose(qPrintable(command));
    QCOMPARE(scene.answers.seen().size(), 3); // no question about the right pane
    QCOMPARE(scene.answers.seen().at(2).icon, QMessageBox::Critical);
    QCOMPARE(scene.left->toPlainText(), "left");
    QCOMPARE(scene.right->toPlainText(), "right");
    QVERIFY(scene.left->isModified() && scene.right->isModified());
    QVERIFY(scene.editor.window().isVisible());
}

DUALPAD_TEST_MAIN(TestBoth)
#include "test_both.moc"
