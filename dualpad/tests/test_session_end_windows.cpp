#include "ModalAnswerer.h"
#include "WindowTest.h"

#include <QTest>

#include <windows.h>

// The end of a Windows session (WM_QUERYENDSESSION) asks the window's closing questions, as the
// close box does: Yes saves, No lets the text go, and a Save As cancelled refuses the end.
class TestSessionEndWindows : public WindowTest {
    Q_OBJECT

private slots:
    void theEndOfTheSessionAsksAsTheCloseBoxDoes_data();
    void theEndOfTheSessionAsksAsTheCloseBoxDoes();
};

namespace {
const QString yes = QStringLiteral("はい(&Y)");
const QString no = QStringLiteral("いいえ(&N)");
const QString leftQuestion = QStringLiteral("左は変更されています。保存しますか？");
const QString rightQuestion = QStringLiteral("右は変更されています。保存しますか？");
} // namespace

void TestSessionEndWindows::theEndOfTheSessionAsksAsTheCloseBoxDoes_data() {
    QTest::addColumn<bool>("modified");
    QTest::addColumn<QString>("leftAnswer");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<bool>("sessionMayEnd");
    QTest::newRow("No to both") << true << no << QStringList{leftQuestion, rightQuestion} << true;
    QTest::newRow("Yes, the Save As cancelled")
        << true << yes << QStringList{leftQuestion, QString()} << false;
    QTest::newRow("nothing modified") << false << QString() << QStringList() << true;
}

void TestSessionEndWindows::theEndOfTheSessionAsksAsTheCloseBoxDoes() {
    QFETCH(bool, modified);
    QFETCH(QString, leftAnswer);
    QFETCH(QStringList, questions);
    QFETCH(bool, sessionMayEnd);
    EditorFixture editor;
    ModalAnswerer answerer;
    if (modified) {
        QTest::keyClicks(editor.pane("Memo1"), "left");
        QTest::keyClicks(editor.pane("Memo2"), "right");
    }
    // The system's Save As dialog is no widget of Qt's: the answerer cancels it as any other.
    if (leftAnswer == yes)
        answerer.click(yes).cancelAnyOther();
    else if (!leftAnswer.isEmpty())
        answerer.click(no).click(no);
    const HWND window = HWND(editor.window().winId());
    const LRESULT answer = SendMessageW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
    // The session goes on, as where another program refused: the system says so to every program.
    SendMessageW(window, WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);
    QStringList asked;
    for (const SeenModal &seen : answerer.seen())
        asked << seen.text;
    QCOMPARE(asked, questions);
    QCOMPARE(answer != 0, sessionMayEnd);
    // The text is still there, whatever the session does next.
    QCOMPARE(editor.pane("Memo1")->isModified(), modified);
}

DUALPAD_TEST_MAIN(TestSessionEndWindows)
#include "test_session_end_windows.moc"
