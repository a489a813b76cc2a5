#include "WindowTest.h"

#include <QDir>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryFile>
#include <QTimer>
#include <QWindow>

// The window over the whole work area, and the panes inside it at their fixed widths. Two
// screens stand for two desktops: one wider than the panes, and one narrower.
class TestWorkArea : public WindowTest {
    Q_OBJECT

private slots:
    void windowFillsTheWorkAreaWhenShown();
    void windowIsOverTheWorkAreaBeforeItsFirstPaint();
    void panesKeepTheirWidthsWithTheBandBetween();
    void movingAndResizingAreUndone_data();
    void movingAndResizingAreUndone();
    void restoringFromMinimizedFillsTheWorkAreaAgain();
    void narrowWorkAreaScrollsSidewaysInsteadOfShrinking();
    void refusedGeometryIsNotFoughtInALoop();
};

namespace {

QScreen *screenNamed(const char *name) {
    for (QScreen *screen : QGuiApplication::screens())
        if (screen->name() == QLatin1String(name))
            return screen;
    return nullptr;
}

QScrollArea *clientOf(const EditorFixture &editor) {
    return editor.window().findChild<QScrollArea *>(QStringLiteral("ClientScroller"));
}

void putOn(EditorFixture &editor, QScreen *screen) {
    editor.window().windowHandle()->setScreen(screen);
    QTRY_COMPARE(editor.window().frameGeometry(), screen->availableGeometry());
}

} // namespace

void TestWorkArea::windowFillsTheWorkAreaWhenShown() {
    EditorFixture editor;
    QScreen *screen = editor.window().screen();
    QTRY_COMPARE(editor.window().frameGeometry(), screen->availableGeometry());
    QVERIFY2(editor.window().geometry() != editor.window().frameGeometry(),
             "the frame, not the client area, fills the work area");
}

// Placed only once it is on the screen, the window would be laid out and painted twice at start.
void TestWorkArea::windowIsOverTheWorkAreaBeforeItsFirstPaint() {
    TForm1 window;
    window.show();
    QCOMPARE(window.frameGeometry(), window.screen()->availableGeometry());
}

void TestWorkArea::panesKeepTheirWidthsWithTheBandBetween() {
    EditorFixture editor;
    putOn(editor, screenNamed("wide"));
    QScrollArea *client = clientOf(editor);
    QTRY_COMPARE(client->widget()->size(), client->viewport()->size());
    const QSize viewport = client->viewport()->size();
    QVERIFY(viewport.width() > 777);
    QCOMPARE(editor.pane("Memo1")->geometry(), QRect(0, 0, 385, viewport.height()));
    QCOMPARE(editor.pane("Memo2")->geometry(),
             QRect(viewport.width() - 392, 0, 392, viewport.height()));
    QVERIFY(!client->horizontalScrollBar()->isVisible());
    QVERIFY(!client->verticalScrollBar()->isVisible());
    QCOMPARE(client->y(), editor.window().menuBar()->height());
}

void TestWorkArea::movingAndResizingAreUndone_data() {
    QTest::addColumn<QRect>("requested");
    QTest::newRow("moved") << QRect(120, 80, 0, 0);
    QTest::newRow("resized") << QRect(0, 0, 300, 200);
    QTest::newRow("moved and resized") << QRect(50, 60, 500, 400);
}

void TestWorkArea::movingAndResizingAreUndone() {
    QFETCH(QRect, requested);
    EditorFixture editor;
    QMainWindow &window = editor.window();
    const QRect workArea = window.screen()->availableGeometry();
    QTRY_COMPARE(window.frameGeometry(), workArea);
    if (!requested.topLeft().isNull())
        window.move(requested.topLeft());
    if (!requested.size().isNull())
        window.resize(requested.size());
    QTRY_COMPARE(window.frameGeometry(), workArea);
}

void TestWorkArea::restoringFromMinimizedFillsTheWorkAreaAgain() {
    EditorFixture editor;
    QMainWindow &window = editor.window();
    const QRect workArea = window.screen()->availableGeometry();
    window.showMinimized();
    QTRY_VERIFY(window.isMinimized());
    window.resize(200, 200);
    QTest::qWait(50);
    window.showNormal();
    QTRY_COMPARE(window.frameGeometry(), workArea);
}

void TestWorkArea::narrowWorkAreaScrollsSidewaysInsteadOfShrinking() {
    EditorFixture editor;
    putOn(editor, screenNamed("narrow"));
    QScrollArea *client = clientOf(editor);
    QVERIFY(client->viewport()->width() < 777);
    QTRY_VERIFY(client->horizontalScrollBar()->isVisible());
    QVERIFY(!client->verticalScrollBar()->isVisible());
    QCOMPARE(client->widget()->width(), 777);
    QCOMPARE(client->widget()->height(), client->viewport()->height());
    QCOMPARE(editor.pane("Memo1")->geometry(), QRect(0, 0, 385, client->viewport()->height()));
    QCOMPARE(editor.pane("Memo2")->geometry(), QRect(385, 0, 392, client->viewport()->height()));

    // Back on the wide screen the scroll bar goes.
    putOn(editor, screenNamed("wide"));
    QTRY_VERIFY(!client->horizontalScrollBar()->isVisible());
}

void TestWorkArea::refusedGeometryIsNotFoughtInALoop() {
    // A stubborn window manager: whenever the window reaches the work area, it moves it away.
    EditorFixture editor;
    QMainWindow &window = editor.window();
    const QRect workArea = window.screen()->availableGeometry();
    QTRY_COMPARE(window.frameGeometry(), workArea);
    struct StubbornManager : QObject {
        QWidget *window;
        QRect workArea;
        int placements = 0;
        bool eventFilter(QObject *, QEvent *event) override {
            if (event->type() == QEvent::Move && window->frameGeometry() == workArea) {
                ++placements;
                QTimer::singleShot(0, window, [this] { window->move(50, 50); });
            }
            return false;
        }
    } manager;
    manager.window = &window;
    manager.workArea = workArea;
    window.installEventFilter(&manager);
    window.move(50, 50);
    QTest::qWait(3000);
    QVERIFY2(manager.placements > 0 && manager.placements <= 20,
             qPrintable(QString::number(manager.placements)));

    // Once the manager gives in, the window fills the work area again.
    window.removeEventFilter(&manager);
    QTRY_COMPARE_WITH_TIMEOUT(window.frameGeometry(), workArea, 5000);
}

int main(int argc, char **argv) {
    // Two offscreen screens side by side; the window frame has margins as under a window
    // manager, so that the frame and the client area differ.
    // The file's path goes into the platform's name, where a colon ends it: a file in the
    // working directory keeps a Windows drive letter out of it.
    QTemporaryFile screens(QStringLiteral("screens-XXXXXX.json"));
    if (!screens.open())
        return 1;
    screens.write(R"({"windowFrameMargins": true, "screens": [
        {"name": "wide", "x": 0, "y": 0, "width": 1000, "height": 700, "logicalDpi": 96},
        {"name": "narrow", "x": 1000, "y": 0, "width": 700, "height": 500, "logicalDpi": 96}]})");
    screens.flush();
    qputenv("QT_QPA_PLATFORM",
            "offscreen:configfile=" +
                QDir::current().relativeFilePath(screens.fileName()).toLocal8Bit());
    return runWindowTest<TestWorkArea>(argc, argv);
}

#include "test_work_area.moc"
