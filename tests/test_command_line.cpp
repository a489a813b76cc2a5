/*
 * Runs the program as a separate process, once without arguments for reference and once for each
 * set of Qt options, and compares what its window looks like from outside. The test holds its own
 * Xlib connection, finds the window by the process id it carries, and reads its geometry and
 * title; the picture is grabbed through Qt's screen. The reference is taken in the setup slot, so
 * a program that shows no window there stops the run before any option is tried.
 */
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QtTest>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <memory>
#include <optional>

// The program in PROGRAM_PATH reads no command line: Qt's own options given to the executable
// (mirrored layout, another style, another size, position or title) leave its window as it is.
class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void qtOptionsChangeNothing_data();
    void qtOptionsChangeNothing();

private:
    struct WindowLook {
        QRect geometry;
        QString title;
        QImage picture;
    };
    std::optional<WindowLook> startAndLook(const QStringList &arguments);

    // The deleter is a function pointer and must be given here; it closes the connection when the
    // test object goes.
    std::unique_ptr<Display, decltype(&XCloseDisplay)> display{nullptr, XCloseDisplay};
    std::optional<WindowLook> plainStart;
};

namespace {

// Gives no value when the property is absent, has another type or isn't exactly one 32-bit item.
std::optional<unsigned long> cardinalProperty(Display *display, Window window, const char *name) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1, False,
                           XA_CARDINAL, &type, &format, &count, &remaining, &data) != Success ||
        data == nullptr)
        return std::nullopt;
    std::optional<unsigned long> value;
    if (count == 1 && format == 32)
        value = *reinterpret_cast<unsigned long *>(data);
    XFree(data);
    return value;
}

QString titleOf(Display *display, Window window) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char *data = nullptr;
    // The length counts 32-bit units: 256 of them allow a title of up to 1024 bytes.
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 256,
                           False, XInternAtom(display, "UTF8_STRING", False), &type, &format,
                           &count, &remaining, &data) != Success ||
        data == nullptr)
        return {};
    const QString title = QString::fromUtf8(reinterpret_cast<const char *>(data), int(count));
    XFree(data);
    return title;
}

// The shown top-level window of the process, if it has one yet.
std::optional<Window> shownWindowOf(Display *display, qint64 pid) {
    Window root = 0, parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    // Asks for the root's direct children, where a top-level window stands as long as no window
    // manager has put it inside a frame.
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return std::nullopt;
    std::optional<Window> found;
    for (unsigned int index = 0; index < count && !found; ++index) {
        XWindowAttributes attributes;
        // The map state rules out windows that exist but aren't shown. A window without a process
        // id gives an empty optional, which never equals the number.
        if (XGetWindowAttributes(display, children[index], &attributes) &&
            attributes.map_state == IsViewable &&
            cardinalProperty(display, children[index], "_NET_WM_PID") == quint64(pid))
            found = children[index];
    }
    XFree(children);
    return found;
}

} // namespace

void TestCommandLine::initTestCase() {
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    display.reset(XOpenDisplay(nullptr));
    QVERIFY(display);
    plainStart = startAndLook({});
    QVERIFY(plainStart);
}

// Starts the program with the arguments and reads its window once it has stopped changing.
std::optional<TestCommandLine::WindowLook>
TestCommandLine::startAndLook(const QStringList &arguments) {
    QProcess program;
    program.start(QStringLiteral(PROGRAM_PATH), arguments);
    if (!program.waitForStarted())
        return std::nullopt;
    std::optional<Window> window;
    std::optional<WindowLook> look;
    // The predicate also stores the window it finds. If none appears in 10 s, look stays empty and
    // the program is still ended below.
    if (QTest::qWaitFor(
            [&] {
                return (window = shownWindowOf(display.get(), program.processId())).has_value();
            },
            10000)) {
        XWindowAttributes attributes;
        XGetWindowAttributes(display.get(), *window, &attributes);
        QScreen *screen = QGuiApplication::primaryScreen();
        // Painting follows the mapping; the picture counts once two grabs agree.
        QImage picture, previous;
        // The first pass has no earlier picture to compare, so at least two grabs, 200 ms apart,
        // are needed.
        const bool settled = QTest::qWaitFor(
            [&] {
                previous = picture;
                QTest::qWait(200);
                picture = screen->grabWindow(*window).toImage();
                return !previous.isNull() && picture == previous;
            },
            5000);
        // A window still changing after 5 s gives no look at all, so the caller never compares a
        // half-painted picture.
        if (settled)
            look =
                WindowLook{QRect(attributes.x, attributes.y, attributes.width, attributes.height),
                           titleOf(display.get(), *window), picture};
    }
    // Reached with or without a look, so each start has ended before the next one begins.
    program.terminate();
    program.waitForFinished();
    return look;
}

void TestCommandLine::qtOptionsChangeNothing_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("mirrored layout") << QStringList{"-reverse"};
    QTest::newRow("another style") << QStringList{"-style", "windows"};
    QTest::newRow("size and position") << QStringList{"-qwindowgeometry", "300x200+50+40"};
    QTest::newRow("title") << QStringList{"-qwindowtitle", "other"};
    // If this option were obeyed, no X window would appear and the search would run out of time.
    QTest::newRow("platform") << QStringList{"-platform", "offscreen"};
}

void TestCommandLine::qtOptionsChangeNothing() {
    QFETCH(QStringList, arguments);
    const std::optional<WindowLook> look = startAndLook(arguments);
    // Checked first because the comparisons below dereference look.
    QVERIFY2(look, "no window was shown");
    QCOMPARE(look->geometry, plainStart->geometry);
    QCOMPARE(look->title, plainStart->title);
    QVERIFY2(look->picture == plainStart->picture, "the window looks different");
}

QTEST_MAIN(TestCommandLine)
#include "test_command_line.moc"
