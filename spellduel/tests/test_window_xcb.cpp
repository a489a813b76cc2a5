/*
 * Drives the game's real window and its message boxes on a live X server and checks what the
 * server, the window manager and other X clients report. The setup slot starts openbox where it is
 * found, and that one process serves the whole run: tests that depend on window frames look at its
 * state and skip when it isn't running, and the cleanup slot ends it. Tests of the main window
 * build their own FormFixture and show it first. Tests of the message box measure it inside a
 * BoxAnswerer callback, while it is open, and judge the stored values after showBattleEndBox has
 * returned.
 */
#include "BattleEnd.h"
#include "BattleEndBox.h"
#include "BoxAnswerer.h"
#include "OpponentMove.h"
#include "ProgramTitle.h"
#include "SpellCatalogue.h"
#include "WindowTest.h"
#include "X11Tools.h"

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QToolTip>

#include <memory>
#include <optional>

// What only a real X server shows: the title the window manager gets, the frame's bounds,
// the fonts that really render, and tooltips driven by real pointer events.
class TestWindowXcb : public WindowTest {
    Q_OBJECT

private slots:
    void initTestCase();
    void titleIsExactlyTheCaption();
    void iconNameIsTheProgramTitle_data();
    void iconNameIsTheProgramTitle();
    void everyJapaneseTextHasGlyphs();
    void hintedButtonsShowTheirTooltipForAWhile();
    void outerBoundsUnderAWindowManager();
    void boxTextWrapsAtHalfTheScreen_data();
    void boxTextWrapsAtHalfTheScreen();
    void boxOpensCentredByItsFrame_data();
    void boxOpensCentredByItsFrame();
    void cleanupTestCase();

private:
    // Stays in the NotRunning state where openbox isn't installed, so the state alone tells a test
    // whether it can expect frames.
    QProcess windowManager;
};

void TestWindowXcb::initTestCase() {
    // A failure here makes Qt Test skip every test function, so nothing is measured on another
    // platform plugin.
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    // Bare Xvfb has no window manager; frames and activation need one.
    if (!QStandardPaths::findExecutable("openbox").isEmpty()) {
        windowManager.start("openbox", {"--sm-disable"});
        QVERIFY(windowManager.waitForStarted());
        // waitForStarted only proves that the process was launched; the pause lets openbox take
        // over the display, or exit if another manager already holds it.
        QTest::qWait(500);
    }
}

void TestWindowXcb::titleIsExactlyTheCaption() {
    if (QStandardPaths::findExecutable("xprop").isEmpty())
        QSKIP("xprop is not installed");
    FormFixture fixture;
    QVERIFY(fixture.show());
    QProcess xprop;
    xprop.start("xprop", {"-id", QString::number(fixture.window().winId()), "_NET_WM_NAME"});
    QVERIFY(xprop.waitForFinished());
    // The whole output line is compared, so a suffix such as the application display name, which
    // Qt can append to a title, fails the test.
    QCOMPARE(QString::fromUtf8(xprop.readAllStandardOutput()).trimmed(),
             QStringLiteral("_NET_WM_NAME(UTF8_STRING) = \"ソルベリカ\""));
}

void TestWindowXcb::iconNameIsTheProgramTitle_data() {
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("type");
    // The name a taskbar shows for the window, not its caption, in both conventions.
    QTest::newRow("ICCCM") << "WM_ICON_NAME"
                           << "STRING";
    QTest::newRow("EWMH") << "_NET_WM_ICON_NAME"
                          << "UTF8_STRING";
}

void TestWindowXcb::iconNameIsTheProgramTitle() {
    if (QStandardPaths::findExecutable("xprop").isEmpty())
        QSKIP("xprop is not installed");
    QFETCH(QString, property);
    QFETCH(QString, type);
    FormFixture fixture;
    QVERIFY(fixture.show());
    const QString title = programTitle(QCoreApplication::applicationFilePath());
    // Pins the derived title to a literal; otherwise a wrong result of programTitle could turn up
    // on both sides of the next comparison and pass.
    QCOMPARE(title, QStringLiteral("spellduel_test_window_xcb"));
    QCOMPARE(
        runTool("xprop", {"-id", QString::number(fixture.window().winId()), property}).trimmed(),
        QStringLiteral("%1(%2) = \"%3\"").arg(property, type, title));
}

void TestWindowXcb::everyJapaneseTextHasGlyphs() {
    FormFixture fixture;
    TForm1 &form = fixture.window();
    // The window's face has no fallback font, so every text the game can write into it counts:
    // captions, spell names, the turn's messages and the numbers.
    QStringList texts = {form.windowTitle(), idleLine(), plainAttack().firstLine,
                         plainAttack().secondLine, QStringLiteral("-0123456789")};
    for (SlotGroup group :
         {SlotGroup::Basic, SlotGroup::Pair, SlotGroup::Triple, SlotGroup::Final}) {
        for (const QString &name : spellNames(group)) {
            texts << name;
            if (const std::optional<Spell> spell = findSpell(group, name))
                texts << spell->firstLine << spell->secondLine;
        }
    }
    for (int roll = 0; roll < opponentRollBound; ++roll) {
        // opponentMove takes an hp as well as a roll, so each roll is asked at two hp values.
        // Duplicate lines in the list do no harm.
        for (qint32 hp : {startingHp, opponentStrongSpellThreshold}) {
            const OpponentMove move = opponentMove(roll, hp);
            texts << move.firstLine << move.secondLine;
        }
    }
    for (QWidget *widget : form.findChildren<QWidget *>()) {
        // QFontInfo tells which face was really matched, while widget->font() is only the request.
        const QFontInfo face(widget->font());
        QVERIFY2(face.family() == "IPAPGothic" || face.family() == "Noto Sans CJK JP",
                 qPrintable(widget->objectName() + ": " + face.family()));
        const QFontMetrics metrics(widget->font());
        // Each widget starts from the full list, since its own font has to cover all the shared
        // texts as well as its own caption and tooltip.
        QStringList own = texts;
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            own << button->text() << button->toolTip();
        if (auto *label = qobject_cast<QLabel *>(widget))
            own << label->text();
        for (const QString &text : own) {
            for (QChar character : text)
                QVERIFY2(metrics.inFont(character), qPrintable(widget->objectName() + ": " + text));
        }
    }
}

void TestWindowXcb::hintedButtonsShowTheirTooltipForAWhile() {
    FormFixture fixture;
    TForm1 &form = fixture.window();
    QVERIFY(fixture.showActive());
    // Parks the pointer on the form first, so that the next move really enters the button.
    QTest::mouseMove(&form, QPoint(5, 5));
    QTest::qWait(100);

    QTest::mouseMove(fixture.button("mahou"), QPoint(20, 10));
    QTest::qWait(250);
    // A tooltip must not appear at once: it is still hidden after 250 ms and then has 1500 ms to
    // show.
    QVERIFY(!QToolTip::isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 1500);
    QCOMPARE(QToolTip::text(), fixture.button("mahou")->toolTip());
    // Gone after about 2.5 s, well before the 10 s a tooltip stays by default.
    QTest::qWait(1500);
    // Still visible 1.5 s after it was seen, then gone within 3 s more: it must vanish between
    // about 1.5 and 4.5 s, which the default 10 s would fail.
    QVERIFY(QToolTip::isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), 3000);

    QTest::mouseMove(fixture.option("waza1"), QPoint(5, 5));
    // As long as the hinted button's tooltip was given to appear, so nothing visible by now means
    // this option has none.
    QTest::qWait(1500);
    QVERIFY(!QToolTip::isVisible());
}

void TestWindowXcb::outerBoundsUnderAWindowManager() {
    if (windowManager.state() != QProcess::Running)
        QSKIP("openbox is missing or another window manager runs");
    FormFixture fixture;
    TForm1 &form = fixture.window();
    QVERIFY(fixture.show());
    // Retried because Qt learns the frame's size only after the manager has reported it.
    QTRY_COMPARE(form.frameGeometry(), QRect(190, 105, 596, 470));
    // Proves that a frame is counted: an unframed window of 596 by 470 would pass the comparison
    // above.
    QVERIFY(form.geometry().width() < 596 || form.geometry().height() < 470);
}

void TestWindowXcb::boxTextWrapsAtHalfTheScreen_data() {
    QTest::addColumn<int>("panelWidth");
    QTest::newRow("whole screen free") << 0;
    // A panel down the left edge, as a taskbar can be: the work area is narrower than the screen.
    QTest::newRow("panel reserving 400 pixels") << 400;
}

void TestWindowXcb::boxTextWrapsAtHalfTheScreen() {
    QFETCH(int, panelWidth);
    QScreen *screen = QGuiApplication::primaryScreen();
    const int halfScreen = screen->geometry().width() / 2;
    // Qt's own limit is the smaller of 500 pixels and half the screen, so on a screen 1000 wide
    // both rules give 500 and the test could tell nothing apart.
    if (halfScreen <= 500)
        QSKIP("Qt itself wraps at half of a screen this narrow");
    std::unique_ptr<QWidget> panel;
    if (panelWidth > 0) {
        if (windowManager.state() != QProcess::Running ||
            QStandardPaths::findExecutable("xprop").isEmpty())
            QSKIP("a panel's strut needs xprop, and a window manager to make it a work area");
        // Without a parent the panel belongs to the pointer alone, so a failed check that returns
        // early still removes it.
        panel = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint);
        panel->setGeometry(0, 0, panelWidth, screen->geometry().height());
        panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
        QProcess xprop;
        // The four numbers are the space reserved at the left, right, top and bottom; "32c" tells
        // xprop to write them as 32-bit cardinals.
        xprop.start("xprop",
                    {"-id", QString::number(panel->winId()), "-f", "_NET_WM_STRUT", "32c", "-set",
                     "_NET_WM_STRUT", QStringLiteral("%1, 0, 0, 0").arg(panelWidth)});
        QVERIFY(xprop.waitForFinished());
        // The manager recomputes the work area and Qt hears of it later, hence the wait. A 1920
        // pixel screen with the 400 pixel panel leaves 1520.
        QTRY_COMPARE_WITH_TIMEOUT(screen->availableGeometry().width(),
                                  screen->geometry().width() - panelWidth, 5000);
    }
    QList<QSize> labelSizes;
    // The label's size is copied here because the box is open only while the callback runs.
    BoxAnswerer answerer([&](QMessageBox *box) {
        labelSizes.append(box->findChild<QLabel *>("qt_msgbox_label")->size());
    });
    showBattleEndBox(winMessage(1));
    const QString longText = winMessage(1).repeated(6);
    showBattleEndBox(longText);
    // Also guards the indexing below: a failure returns before labelSizes is read with too few
    // entries.
    QCOMPARE(answerer.answered(), 2);
    const int lineHeight = QFontMetrics(qApp->font()).height();
    QVERIFY(labelSizes[0].height() < 2 * lineHeight);
    // Wider than the 500 pixels Qt would allow and than half the work area, no wider than half
    // the screen.
    QVERIFY2(labelSizes[1].width() > 500 && labelSizes[1].width() <= halfScreen,
             qPrintable(QString::number(labelSizes[1].width())));
    // On a 1920 pixel screen half the work area is 760 and half the screen 960, so the width must
    // lie above 760 and at most at 960.
    if (panel)
        QVERIFY(labelSizes[1].width() > screen->availableGeometry().width() / 2);
    QVERIFY(labelSizes[1].height() >= 2 * lineHeight);
    // Removing the panel gives its space back, and the wait keeps the next test from starting with
    // a reduced work area. Without a panel the reset does nothing.
    panel.reset();
    QTRY_COMPARE_WITH_TIMEOUT(screen->availableGeometry(), screen->geometry(), 5000);
}

void TestWindowXcb::boxOpensCentredByItsFrame_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("overTheWindow");
    QTest::newRow("one line over the battle window") << winMessage(1) << true;
    QTest::newRow("wrapped over the battle window") << winMessage(1).repeated(12) << true;
    QTest::newRow("one line alone") << lossMessage() << false;
}

// Qt places a box without a parent by a guessed title-bar height; the window manager's frame
// is what the player sees centred.
void TestWindowXcb::boxOpensCentredByItsFrame() {
    if (windowManager.state() != QProcess::Running ||
        QStandardPaths::findExecutable("xwininfo").isEmpty())
        QSKIP("needs openbox, xprop and xwininfo");
    QFETCH(QString, text);
    QFETCH(bool, overTheWindow);
    FormFixture fixture;
    // The fixture exists in every row, but in the row without a battle window it is never shown.
    if (overTheWindow)
        QVERIFY(fixture.show());
    bool framed = false;
    QRect frame;
    QSize client;
    BoxAnswerer answerer([&](QMessageBox *box) {
        // The frame extents are published some time after the box is mapped, so they are polled
        // for up to 5 s. The outcome is only stored: a QVERIFY in here would leave the lambda, not
        // the test.
        framed = QTest::qWaitFor(
            [&] {
                const std::optional<QRect> seen = frameFromWindowManager(*box);
                frame = seen.value_or(QRect());
                return seen.has_value();
            },
            5000);
        client = box->size();
    });
    showBattleEndBox(text);
    QVERIFY2(framed, "the window manager framed the box");
    // Equal sizes would mean extents of zero, and then the centring check would say nothing about
    // a frame.
    QVERIFY2(frame.size() != client, "the frame is wider than the box");
    const QPoint offCentre = frame.center() - QGuiApplication::primaryScreen()->geometry().center();
    // Two pixels of play absorb the integer halving in center() and in the placement: a 1280 pixel
    // wide screen has its centre at x 639, not 640.
    QVERIFY2(qAbs(offCentre.x()) <= 2 && qAbs(offCentre.y()) <= 2,
             qPrintable(QStringLiteral("%1, %2 off").arg(offCentre.x()).arg(offCentre.y())));
}

void TestWindowXcb::cleanupTestCase() {
    // Skipped if openbox never started or has already exited. Waiting lets it end by itself, since
    // destroying a QProcess that still runs kills it.
    if (windowManager.state() != QProcess::NotRunning) {
        windowManager.terminate();
        windowManager.waitForFinished();
    }
}

SPELLDUEL_TEST_MAIN(TestWindowXcb)
#include "test_window_xcb.moc"
