/*
 * Starts openbox once for the whole run, opens each kind of box over a fresh editor and measures
 * the frame that the window manager reports for it. The answerer's callback does the measuring
 * while the box is still open and the cancel that follows closes it, so the checks work on the
 * values kept in framed, frame and client.
 */
#include "MessageBoxes.h"
#include "ModalAnswerer.h"
#include "Unit2.h"
#include "WindowTest.h"
#include "X11Tools.h"

#include <QProcess>
#include <QScreen>
#include <QStandardPaths>

// The editor's boxes under a window manager that frames them (openbox): the frame the user
// sees, not only the client area, opens in the middle of the screen.
class TestBoxesXcb : public WindowTest {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void frameOpensCentred_data();
    void frameOpensCentred();

private:
    QProcess windowManager;
};

void TestBoxesXcb::initTestCase() {
    for (const char *tool : {"openbox", "xprop", "xwininfo"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            QSKIP("openbox, xprop and xwininfo are needed");
    // A display has room for one window manager: openbox could not take over, and the frames
    // measured would be those of the other one.
    if (windowManagerRuns())
        QSKIP("another window manager runs on this display");
    windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    QVERIFY(windowManager.waitForStarted());
    // waitForStarted() only tells that the process exists. A box opened before openbox manages the
    // display would have no frame yet.
    QTRY_VERIFY_WITH_TIMEOUT(windowManagerRuns(), 10000);
}

void TestBoxesXcb::cleanupTestCase() {
    // Nothing is left to end when initTestCase() skipped before the start.
    if (windowManager.state() == QProcess::NotRunning)
        return;
    windowManager.terminate();
    if (!windowManager.waitForFinished(5000))
        windowManager.kill();
}

void TestBoxesXcb::frameOpensCentred_data() {
    QTest::addColumn<QString>("box");
    QTest::newRow("question") << "question";
    QTest::newRow("notice") << "notice";
    QTest::newRow("error") << "error";
    QTest::newRow("about box, first showing") << "about";
}

void TestBoxesXcb::frameOpensCentred() {
    QFETCH(QString, box);
    EditorFixture editor;
    bool framed = false;
    QRect frame;
    QSize client;
    ModalAnswerer answerer;
    answerer
        .inspect([&](QWidget *modal) {
            // The frame can arrive after the box is shown, so this asks again for up to five
            // seconds while events are handled.
            framed = QTest::qWaitFor(
                [&] {
                    const std::optional<QRect> seen = frameFromWindowManager(*modal);
                    frame = seen.value_or(QRect());
                    return seen.has_value();
                },
                5000);
            client = modal->size();
        })
        .cancel();
    const QString text = QStringLiteral("変更されています。保存しますか？");
    if (box == QLatin1String("question"))
        MessageBoxes::question(&editor.window(), text, MessageBoxes::Buttons::YesNoCancel);
    else if (box == QLatin1String("notice"))
        MessageBoxes::notice(&editor.window(), text);
    else if (box == QLatin1String("error"))
        MessageBoxes::error(&editor.window(), text);
    else {
        TAboutBox aboutBox(&editor.window()); // as the program creates it, hidden
        editor.choose("About1");
    }
    QCOMPARE(answerer.pendingAnswers(), 0);
    QVERIFY2(framed, "the window manager framed the box");
    // Equal sizes would mean that only the client area was measured, and the check of the centre
    // would say nothing about the frame.
    QVERIFY2(frame.size() != client, "the frame is wider than the box");
    const QPoint offCentre = frame.center() - editor.window().screen()->geometry().center();
    // QRect::center() rounds: a frame 100 pixels wide at x = 0 has its centre at (0 + 99) / 2 =
    // 49.
    QVERIFY2(qAbs(offCentre.x()) <= 2 && qAbs(offCentre.y()) <= 2,
             qPrintable(QStringLiteral("%1, %2 off").arg(offCentre.x()).arg(offCentre.y())));
}

DUALPAD_TEST_MAIN(TestBoxesXcb)
#include "test_boxes_xcb.moc"
