#include "MessageBoxes.h"
#include "ModalAnswerer.h"
#include "Unit2.h"
#include "WindowTest.h"

#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>

#include <optional>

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

namespace {

QString run(const QString &program, const QStringList &arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(5000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

bool windowManagerRuns() {
    return run(QStringLiteral("xprop"),
               {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
        .contains(QLatin1String("window id"));
}

// The frame the window manager has put around a shown window, as other clients see it: the
// window's place on the screen widened by the frame extents the window manager published.
std::optional<QRect> frameFromWindowManager(const QWidget &window) {
    const QString id = QString::number(window.winId());
    const QStringList extents =
        run("xprop", {"-id", id, "_NET_FRAME_EXTENTS"}).section('=', 1).split(',');
    const QString info = run("xwininfo", {"-id", id});
    const auto field = [&](const char *name) {
        const QRegularExpression line(QLatin1String(name) + QStringLiteral(":\\s+(-?\\d+)"));
        return line.match(info).captured(1).toInt();
    };
    if (extents.size() != 4 || !info.contains(QLatin1String("IsViewable")))
        return std::nullopt;
    const QMargins frame(extents[0].toInt(), extents[2].toInt(), extents[1].toInt(),
                         extents[3].toInt());
    return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
                 field("Height"))
        .marginsAdded(frame);
}

} // namespace

void TestBoxesXcb::initTestCase() {
    for (const char *tool : {"openbox", "xprop", "xwininfo"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            QSKIP("openbox, xprop and xwininfo are needed");
    if (windowManagerRuns())
        QSKIP("another window manager runs on this display");
    windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    QVERIFY(windowManager.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(windowManagerRuns(), 10000);
}

void TestBoxesXcb::cleanupTestCase() {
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
    QVERIFY2(frame.size() != client, "the frame is wider than the box");
    const QPoint offCentre = frame.center() - editor.window().screen()->geometry().center();
    QVERIFY2(qAbs(offCentre.x()) <= 2 && qAbs(offCentre.y()) <= 2,
             qPrintable(QStringLiteral("%1, %2 off").arg(offCentre.x()).arg(offCentre.y())));
}

DUALPAD_TEST_MAIN(TestBoxesXcb)
#include "test_boxes_xcb.moc"
