/*
 * Runs the editor window under a live openbox and checks what the window manager makes of it. The
 * window manager is started once before the tests and stopped after the last. The tests build
 * their own editor, and most first wait until its frame matches the work area, then disturb it
 * through xdotool, xprop or a second window and wait for the match again. Input and property
 * changes go through the X server, so their effects reach Qt later as events, hence the polling
 * and pauses.
 */
#include "WindowTest.h"
#include "X11Tools.h"

#include <QFontInfo>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QWindow>

// The window under a real window manager (openbox on the test's X server): it fills the work
// area frame and all, comes back when dragged or resized, and its caption and font are what
// the window manager and the user see.
class TestWorkAreaXcb : public WindowTest {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void frameFillsTheWorkArea();
    void draggingTheTitleBarLeavesTheWindowInPlace();
    void resizingSnapsBack();
    void restoringFromMinimizedFillsTheWorkArea();
    void settledWindowIsLeftAlone();
    void followsTheWorkAreaWhenAPanelReservesSpace();
    void captionReachesTheWindowManagerUnchanged();
    void panesUseAJapaneseProportionalFont();

private:
    // Stays NotRunning when initTestCase skips before starting it, which cleanupTestCase relies
    // on.
    QProcess windowManager;
};

namespace {

QString windowId(const QWidget &window) {
    return QString::number(window.winId());
}

QRect workAreaOf(const QWidget &window) {
    return window.screen()->availableGeometry();
}

// A timeout returns from this helper only: the test is marked failed, but the caller carries on
// with its next line. The work area is read afresh at each poll, so a change during the wait is
// followed.
void waitForTheWorkArea(const QWidget &window) {
    QTRY_COMPARE_WITH_TIMEOUT(window.frameGeometry(), workAreaOf(window), 5000);
}

} // namespace

void TestWorkAreaXcb::initTestCase() {
    for (const char *tool : {"openbox", "xprop", "xdotool"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            QSKIP("openbox, xprop and xdotool are needed");
    // An X display accepts one window manager at a time, so openbox could not take over here.
    if (windowManagerRuns())
        QSKIP("another window manager runs on this display");
    windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    QVERIFY(windowManager.waitForStarted());
    // A started process does not yet manage windows; a test running sooner could see an
    // undecorated window.
    QTRY_VERIFY_WITH_TIMEOUT(windowManagerRuns(), 10000);
}

void TestWorkAreaXcb::cleanupTestCase() {
    if (windowManager.state() == QProcess::NotRunning)
        return;
    windowManager.terminate();
    if (!windowManager.waitForFinished(5000))
        windowManager.kill();
}

void TestWorkAreaXcb::frameFillsTheWorkArea() {
    EditorFixture editor;
    waitForTheWorkArea(editor.window());
    QVERIFY2(editor.window().geometry() != editor.window().frameGeometry(),
             "the window manager has decorated the window");
    // 777 is the two pane widths together, 385 + 392.
    QVERIFY(editor.window().geometry().width() >= 777);
}

void TestWorkAreaXcb::draggingTheTitleBarLeavesTheWindowInPlace() {
    EditorFixture editor;
    QMainWindow &window = editor.window();
    waitForTheWorkArea(window);
    const QRect frame = window.frameGeometry();
    // Halfway down the title bar: with the frame's top at 0 and the client area's at 20, y is 10.
    const QPoint titleBar(frame.center().x(),
                          frame.top() + (window.geometry().top() - frame.top()) / 2);
    const QString x = QString::number(titleBar.x());
    const QString y = QString::number(titleBar.y());
    runTool(QStringLiteral("xdotool"), {"mousemove", x, y, "mousedown", "1"});
    QTest::qWait(100);
    runTool(QStringLiteral("xdotool"), {"mousemove", QString::number(titleBar.x() + 150),
                                        QString::number(titleBar.y() + 120)});
    QTest::qWait(100);
    runTool(QStringLiteral("xdotool"), {"mouseup", "1"});
    waitForTheWorkArea(window);

    // Moved by another program too.
    runTool(QStringLiteral("xdotool"), {"windowmove", windowId(window), "200", "150"});
    // The old position still matches the work area until the move arrives, so checking at once
    // could pass without testing anything.
    QTest::qWait(200);
    waitForTheWorkArea(window);
}

void TestWorkAreaXcb::resizingSnapsBack() {
    EditorFixture editor;
    QMainWindow &window = editor.window();
    waitForTheWorkArea(window);
    runTool(QStringLiteral("xdotool"), {"windowsize", windowId(window), "400", "300"});
    QTest::qWait(200);
    waitForTheWorkArea(window);
}

void TestWorkAreaXcb::restoringFromMinimizedFillsTheWorkArea() {
    EditorFixture editor;
    QMainWindow &window = editor.window();
    waitForTheWorkArea(window);
    runTool(QStringLiteral("xdotool"), {"windowminimize", windowId(window)});
    // Qt learns of the minimising from the server; showNormal before that would have nothing to
    // restore.
    QTRY_VERIFY_WITH_TIMEOUT(window.isMinimized(), 5000);
    window.showNormal();
    QTRY_VERIFY_WITH_TIMEOUT(!window.isMinimized(), 5000);
    waitForTheWorkArea(window);
}

void TestWorkAreaXcb::settledWindowIsLeftAlone() {
    EditorFixture editor;
    QMainWindow &window = editor.window();
    waitForTheWorkArea(window);
    // Lets late events from the first placement pass before counting starts.
    QTest::qWait(300);
    int changes = 0;
    struct Counter : QObject {
        int *changes;
        explicit Counter(int *changes)
            : changes(changes) {}
        bool eventFilter(QObject *, QEvent *event) override {
            if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
                ++*changes;
            return false;
        }
    } counter(&changes);
    window.installEventFilter(&counter);
    QTest::qWait(1000);
    QCOMPARE(changes, 0);
}

void TestWorkAreaXcb::followsTheWorkAreaWhenAPanelReservesSpace() {
    EditorFixture editor;
    QMainWindow &window = editor.window();
    waitForTheWorkArea(window);
    const QRect wholeArea = workAreaOf(window);

    // A panel along the bottom edge, as a taskbar would be.
    auto panel = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    // bottom() is the last row inside the area: for rows 0 to 767 the panel starts at 728 and
    // covers 40 rows.
    panel->setGeometry(0, wholeArea.bottom() - 39, wholeArea.width(), 40);
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
    // The four numbers are left, right, top and bottom, so only the bottom 40 pixels are reserved.
    runTool(QStringLiteral("xprop"), {"-id", windowId(*panel), "-f", "_NET_WM_STRUT", "32c", "-set",
                                      "_NET_WM_STRUT", "0, 0, 0, 40"});
    QTRY_COMPARE_WITH_TIMEOUT(workAreaOf(window).height(), wholeArea.height() - 40, 5000);
    waitForTheWorkArea(window);

    // The reservation goes with the panel's window.
    panel.reset();
    QTRY_COMPARE_WITH_TIMEOUT(workAreaOf(window), wholeArea, 5000);
    waitForTheWorkArea(window);
}

void TestWorkAreaXcb::captionReachesTheWindowManagerUnchanged() {
    EditorFixture editor;
    const QString property =
        runTool(QStringLiteral("xprop"), {"-id", windowId(editor.window()), "_NET_WM_NAME"});
    QCOMPARE(property.trimmed(), QStringLiteral("_NET_WM_NAME(UTF8_STRING) = \"ミルフェア\""));
}

void TestWorkAreaXcb::panesUseAJapaneseProportionalFont() {
    EditorFixture editor;
    // QFontInfo gives the font actually matched, where QFont would repeat the requested family.
    const QFontInfo font(editor.pane("Memo1")->font());
    QVERIFY2(font.family() == QLatin1String("IPAPGothic") ||
                 font.family() == QLatin1String("Noto Sans CJK JP"),
             qPrintable(font.family()));
    QCOMPARE(font.pixelSize(), 12);
    // In a fixed-pitch font both letters would advance equally.
    const QFontMetrics metrics(editor.pane("Memo1")->font());
    QVERIFY2(metrics.horizontalAdvance(QLatin1Char('i')) <
                 metrics.horizontalAdvance(QLatin1Char('W')),
             "proportional Latin letters");
}

DUALPAD_TEST_MAIN(TestWorkAreaXcb)
#include "test_work_area_xcb.moc"
