#include "Unit2.h"
#include "WindowTest.h"

#include <QLabel>
#include <QProcess>
#include <QRawFont>
#include <QScreen>
#include <QStandardPaths>
#include <QtTest>

// The about box as a real window: what its title bar may offer, where it opens once the window
// manager has moved it, and the glyphs of its texts.
class TestAboutXcb : public WindowTest {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void offersNeitherMinimiseNorMaximise();
    void opensCentredThenWhereTheUserLeftIt();
    void everyTextHasJapaneseGlyphs();

private:
    QProcess windowManager;
};

namespace {
// Runs a program to its end while the event loop keeps answering the X server.
QString run(const QString &program, const QStringList &arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 10000))
        return QStringLiteral("<timed out>");
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Runs `step` while the box is shown modally, as About1Click shows it, and returns once it is
// closed again.
void whileShown(TAboutBox &box, const std::function<void()> &step) {
    QTimer::singleShot(0, &box, [&] {
        if (QTest::qWaitForWindowExposed(&box))
            step();
        box.accept();
    });
    box.exec();
}
} // namespace

void TestAboutXcb::initTestCase() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs the xcb platform");
    // Bare Xvfb has no window manager; moving a framed window needs one.
    if (!QStandardPaths::findExecutable("openbox").isEmpty()) {
        windowManager.start("openbox", {"--sm-disable"});
        QVERIFY(windowManager.waitForStarted());
        QTest::qWait(500);
    }
}

void TestAboutXcb::cleanupTestCase() {
    windowManager.terminate();
    windowManager.waitForFinished();
}

void TestAboutXcb::offersNeitherMinimiseNorMaximise() {
    if (QStandardPaths::findExecutable("xprop").isEmpty())
        QSKIP("xprop is not installed");
    TAboutBox box;
    QString hints;
    whileShown(box, [&] {
        hints = run("xprop", {"-id", QString::number(box.winId()), "_MOTIF_WM_HINTS"});
    });
    // flags, functions, decorations: the functions and decorations it asks for.
    const QStringList fields = hints.section('=', 1).split(',');
    QVERIFY2(fields.size() >= 3, qPrintable(hints));
    bool ok = false;
    const uint functions = fields[1].trimmed().toUInt(&ok, 16);
    const uint decorations = fields[2].trimmed().toUInt(&ok, 16);
    constexpr uint minimiseFunction = 0x08, maximiseFunction = 0x10, closeFunction = 0x20;
    constexpr uint minimiseButton = 0x20, maximiseButton = 0x40;
    QVERIFY2(!(functions & (minimiseFunction | maximiseFunction)), qPrintable(hints));
    QVERIFY2(functions & closeFunction, qPrintable(hints));
    QVERIFY2(!(decorations & (minimiseButton | maximiseButton)), qPrintable(hints));
}

void TestAboutXcb::opensCentredThenWhereTheUserLeftIt() {
    if (QStandardPaths::findExecutable("xdotool").isEmpty())
        QSKIP("xdotool is not installed");
    EditorFixture editor;
    TAboutBox box(&editor.window());
    QPoint movedTo;
    whileShown(box, [&] {
        const QPoint offCentre = box.geometry().center() - box.screen()->geometry().center();
        const QSize frame = box.frameGeometry().size() - box.size();
        QVERIFY2(qAbs(offCentre.x()) <= frame.width() && qAbs(offCentre.y()) <= frame.height(),
                 qPrintable(QStringLiteral("%1,%2").arg(offCentre.x()).arg(offCentre.y())));
        // The user moves it, through the window manager rather than the program.
        run("xdotool", {"windowmove", QString::number(box.winId()), "40", "60"});
        QVERIFY(QTest::qWaitFor([&] { return box.pos().x() < 100; }, 5000));
        movedTo = box.pos();
    });
    QVERIFY(box.isHidden());
    QVERIFY(!movedTo.isNull());
    QPoint reopenedAt;
    whileShown(box, [&] {
        QTest::qWait(200); // a window manager would have placed it by now
        reopenedAt = box.pos();
    });
    QCOMPARE(reopenedAt, movedTo);
}

void TestAboutXcb::everyTextHasJapaneseGlyphs() {
    TAboutBox box;
    QStringList texts{box.windowTitle()};
    for (const QLabel *label : box.findChildren<QLabel *>())
        texts << label->text();
    for (const QString &text : texts) {
        const QRawFont font = QRawFont::fromFont(box.font());
        const QList<quint32> glyphs = font.glyphIndexesForString(text.simplified().remove(' '));
        QVERIFY2(!glyphs.contains(0), qPrintable(text + " in " + font.familyName()));
    }
}

DUALPAD_TEST_MAIN(TestAboutXcb)
#include "test_about_xcb.moc"
