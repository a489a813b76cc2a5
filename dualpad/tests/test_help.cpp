/*
 * Chooses the items N24, N25 and About1 and checks the boxes they open, in their order, and that
 * the pane and the clipboard stay as they were. Each test queues its answers in a ModalAnswerer
 * before it chooses an item, because the boxes are open while choose() runs; what the answerer
 * recorded is compared afterwards.
 */
#include "ModalAnswerer.h"
#include "Unit2.h"
#include "WindowTest.h"

#include <QClipboard>
#include <QtTest>

namespace {
const QString shortcutNote = QStringLiteral(
    "「編集」にある切り取り・コピーなどのショートカットキーは左右で異なります。ご注意下さい。"
    "右では右クリックをおすすめします。");
const QString question1 = QStringLiteral("右・左から左・右へコピー・移動");
const QString answer1 =
    QStringLiteral("コピー・移動と貼り付けを同時に行います。貼り付ける方のカ"
                   "ーソルの位置に注意して下さい。右クリックをおすすめします。");
const QString question2 = QStringLiteral("両方に貼り付け");
const QString answer2 = QStringLiteral("両方に貼り付けを行います。コピーか切り取りをした上で選ん"
                                       "で下さい。貼り付ける位置にご注意下さい。");
const QString question3 = QStringLiteral("左と右を連結して保存");
const QString answer3 =
    QStringLiteral("左と右を連結して１つのファイルとして保存します。左の最後の行に改行を入れないと"
                   "左の最後の列と右の最初の列が１行になってしまいますのでご注意下さい。");
// These serve both to pick the button to click and to compare the buttons seen, so the access key
// with its "&" is part of the text.
const QString yes = QStringLiteral("はい(&Y)");
const QString no = QStringLiteral("いいえ(&N)");
} // namespace

class TestHelp : public WindowTest {
    Q_OBJECT

private slots:
    void shortcutNoteIsANotice();
    void technicalNotesAskThreeQuestions_data();
    void technicalNotesAskThreeQuestions();
    void helpChangesNothing();
    void aboutShowsTheOneAboutBoxModally();
};

void TestHelp::shortcutNoteIsANotice() {
    EditorFixture editor;
    ModalAnswerer answers;
    answers.click("OK");
    editor.choose("N24");
    QCOMPARE(answers.seen().size(), 1);
    const SeenModal note = answers.seen().first();
    QCOMPARE(note.text, shortcutNote);
    QCOMPARE(note.caption, QStringLiteral("ミルフェア"));
    QCOMPARE(note.icon, QMessageBox::NoIcon);
    QCOMPARE(note.buttons, QStringList{"OK"});
}

// Answers "Y", "N", "Esc" or "close" to the three questions; the notices are answered with OK.
void TestHelp::technicalNotesAskThreeQuestions_data() {
    QTest::addColumn<QStringList>("replies");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("No, No, No: no notice")
        << QStringList{"N", "N", "N"} << QStringList{question1, question2, question3};
    // Five boxes: the first question and its notice, the second question alone, the third question
    // and its notice.
    QTest::newRow("Yes, No, Yes") << QStringList{"Y", "N", "Y"}
                                  << QStringList{question1, answer1, question2, question3, answer3};
    QTest::newRow("Yes to all") << QStringList{"Y", "Y", "Y"}
                                << QStringList{question1, answer1,   question2,
                                               answer2,   question3, answer3};
    // The last Y shows that a dismissed question does not end the series: the third one still
    // comes, with its notice.
    QTest::newRow("Esc and close count as No")
        << QStringList{"Esc", "close", "Y"}
        << QStringList{question1, question2, question3, answer3};
}

void TestHelp::technicalNotesAskThreeQuestions() {
    QFETCH(QStringList, replies);
    QFETCH(QStringList, expected);
    EditorFixture editor;
    ModalAnswerer answers;
    // Answers are queued in the order the boxes open. A "Y" needs two, one for the question and an
    // OK for the notice it brings; the others need one.
    for (const QString &reply : replies) {
        if (reply == "Y")
            answers.click(yes).click("OK");
        else if (reply == "N")
            answers.click(no);
        else if (reply == "Esc")
            answers.press(Qt::Key_Escape);
        else
            answers.closeWindow();
    }
    editor.choose("N25");
    QCOMPARE(answers.seenTexts(), expected);
    QCOMPARE(answers.unexpectedModals(), 0);
    // The icon decides which caption and buttons are expected, so a question shown without its
    // icon fails on the caption.
    for (const SeenModal &seen : answers.seen()) {
        const bool isQuestion = seen.icon == QMessageBox::Question;
        QCOMPARE(seen.caption, isQuestion ? QStringLiteral("確認") : QStringLiteral("ミルフェア"));
        QCOMPARE(seen.buttons, isQuestion ? QStringList({yes, no}) : QStringList{"OK"});
        if (isQuestion)
            QCOMPARE(seen.defaultButton, yes);
    }
}

void TestHelp::helpChangesNothing() {
    EditorFixture editor;
    ModalAnswerer answers;
    Pane *left = editor.pane("Memo1");
    // Typed as key events, so that the pane is already modified when the items are chosen; a
    // command that cleared the flag would show below.
    QTest::keyClicks(left, "text");
    QGuiApplication::clipboard()->setText("clip");
    // Seven answers: one OK for N24, then a Yes and an OK for each of the three questions of N25.
    // None may be left over.
    answers.click("OK").click(yes).click("OK").click(yes).click("OK").click(yes).click("OK");
    editor.choose("N24");
    editor.choose("N25");
    QCOMPARE(answers.pendingAnswers(), 0);
    QCOMPARE(left->toPlainText(), "text");
    QVERIFY(left->isModified());
    QCOMPARE(QGuiApplication::clipboard()->text(), "clip");
}

void TestHelp::aboutShowsTheOneAboutBoxModally() {
    EditorFixture editor;
    // The editor's window is the parent, so the box has to be declared after the editor: it is
    // then destroyed first, and the window does not delete an object on the stack.
    TAboutBox aboutBox(&editor.window()); // as the program creates it, hidden
    QVERIFY(aboutBox.isHidden());
    QList<QRect> frames;
    for (int time = 0; time < 2; ++time) {
        ModalAnswerer answers; // one each time: the same box opens again
        answers.inspect([&aboutBox](QWidget *modal) {
            // A failed check in here leaves only the callback; the test is marked as failed but
            // runs on. Comparing the addresses shows that the item opens the existing box and not
            // a second one.
            QCOMPARE(modal, &aboutBox);
            QVERIFY(aboutBox.isModal());
        });
        answers.press(Qt::Key_Return);
        editor.choose("About1");
        QVERIFY(aboutBox.isHidden());
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().first().caption, QStringLiteral("バージョン情報"));
        frames << answers.seen().first().frame;
    }
    // The second showing has to open exactly where the first did, with the same size.
    QCOMPARE(frames.first(), frames.last());
}

DUALPAD_TEST_MAIN(TestHelp)
#include "test_help.moc"
