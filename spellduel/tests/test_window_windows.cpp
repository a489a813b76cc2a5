#include "BattleEnd.h"
#include "BoxAnswerer.h"
#include "ProgramTitle.h"
#include "WindowTest.h"

#include <QScreen>

#include <QTest>

#include <windows.h>

// What only the windows platform shows: the taskbar button, which belongs to the application's
// window, titled with the program title, that owns the battle window and minimises with it; the
// battle window's place by its whole frame; and the frame the system draws around the battle-end
// box.
class TestWindowWindows : public WindowTest {
    Q_OBJECT

private slots:
    void initTestCase();
    void buttonShowsTheProgramTitle_data();
    void buttonShowsTheProgramTitle();
    void minimisingHidesTheWindowWithItsApplication();
    void buttonActivatesTheBattleWindow_data();
    void buttonActivatesTheBattleWindow();
    void buttonsCloseClosesTheBattleWindow();
    void outerBoundsAreTheSystemsWindowRectangle();
    void boxOpensCentredByItsFrame();
};

namespace {

QString textOf(HWND window) {
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return QString::fromWCharArray(text);
}

HWND handleOf(const QWidget &window) {
    return reinterpret_cast<HWND>(window.winId());
}

QRect windowRectangleOf(HWND window) {
    RECT bounds{};
    GetWindowRect(window, &bounds);
    return QRect(QPoint(bounds.left, bounds.top), QPoint(bounds.right - 1, bounds.bottom - 1));
}

} // namespace

void TestWindowWindows::initTestCase() {
    if (QGuiApplication::platformName() != QLatin1String("windows"))
        QSKIP("needs the windows platform");
}

void TestWindowWindows::buttonShowsTheProgramTitle_data() {
    QTest::addColumn<int>("showings");
    QTest::newRow("first showing") << 1;
    // Qt sets a window's owner anew each time it shows it.
    QTest::newRow("shown again") << 2;
}

void TestWindowWindows::buttonShowsTheProgramTitle() {
    QFETCH(int, showings);
    FormFixture fixture;
    for (int showing = 0; showing < showings; ++showing) {
        fixture.window().hide();
        QVERIFY(fixture.show());
    }
    const HWND battle = handleOf(fixture.window());
    const HWND owner = GetWindow(battle, GW_OWNER);
    QVERIFY2(owner, "the battle window has an owner");
    QCOMPARE(textOf(owner), programTitle(QCoreApplication::applicationFilePath()));
    QCOMPARE(textOf(owner), QStringLiteral("spellduel_test_window_windows"));
    QCOMPARE(textOf(battle), QStringLiteral("ソルベリカ"));
    // What gives the owner the button and the battle window none.
    QVERIFY(IsWindowVisible(owner));
    QVERIFY(!(GetWindowLongPtrW(owner, GWL_EXSTYLE) & WS_EX_TOOLWINDOW));
    QVERIFY(!(GetWindowLongPtrW(battle, GWL_EXSTYLE) & WS_EX_APPWINDOW));
    RECT bounds{};
    GetWindowRect(owner, &bounds);
    QCOMPARE(QSize(bounds.right - bounds.left, bounds.bottom - bounds.top), QSize(0, 0));
}

void TestWindowWindows::minimisingHidesTheWindowWithItsApplication() {
    FormFixture fixture;
    QVERIFY(fixture.show());
    const HWND battle = handleOf(fixture.window());
    const HWND owner = GetWindow(battle, GW_OWNER);
    QVERIFY(owner);
    // As the title bar's minimise button asks.
    SendMessageW(battle, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    QTRY_VERIFY(IsIconic(owner));
    QVERIFY(!IsIconic(battle));
    QTRY_VERIFY(!IsWindowVisible(battle));
    // As the taskbar button restores it.
    SendMessageW(owner, WM_SYSCOMMAND, SC_RESTORE, 0);
    QTRY_VERIFY(IsWindowVisible(battle));
    QVERIFY(!IsIconic(owner));
    QCOMPARE(GetWindow(battle, GW_OWNER), owner);
}

void TestWindowWindows::buttonActivatesTheBattleWindow_data() {
    QTest::addColumn<bool>("boxOpen");
    QTest::newRow("the battle window") << false;
    // The battle window takes no input while the box is open.
    QTest::newRow("the box open over it") << true;
}

void TestWindowWindows::buttonActivatesTheBattleWindow() {
    QFETCH(bool, boxOpen);
    FormFixture fixture;
    QVERIFY(fixture.showActive());
    const HWND battle = handleOf(fixture.window());
    const HWND owner = GetWindow(battle, GW_OWNER);
    QVERIFY(owner);
    // As clicking the button activates the window it belongs to.
    const auto activated = [owner](HWND expected) {
        SetActiveWindow(owner);
        return QTest::qWaitFor([expected] { return GetActiveWindow() == expected; }, 5000);
    };
    if (!boxOpen) {
        QVERIFY(activated(battle));
        return;
    }
    bool boxActivated = false;
    HWND boxOwner = nullptr;
    BoxAnswerer answerer([&](QMessageBox *box) {
        if (QTest::qWaitForWindowExposed(box))
            boxActivated = activated(handleOf(*box));
        boxOwner = GetWindow(handleOf(*box), GW_OWNER);
    });
    showBattleEndBox(winMessage(1));
    QCOMPARE(answerer.answered(), 1);
    QVERIFY(boxActivated);
    // Owned, the box has no taskbar button of its own.
    QCOMPARE(boxOwner, battle);
}

void TestWindowWindows::buttonsCloseClosesTheBattleWindow() {
    FormFixture fixture;
    QVERIFY(fixture.show());
    const HWND owner = GetWindow(handleOf(fixture.window()), GW_OWNER);
    QVERIFY(owner);
    // As the button's menu command Close sends it.
    SendMessageW(owner, WM_CLOSE, 0, 0);
    QTRY_VERIFY(!fixture.window().isVisible());
}

// The rectangle the system gives the window, its sizing borders included: Qt leaves them out of
// the frame, as borders Windows 10 draws unseen.
void TestWindowWindows::outerBoundsAreTheSystemsWindowRectangle() {
    FormFixture fixture;
    QVERIFY(fixture.show());
    const HWND battle = handleOf(fixture.window());
    QTRY_COMPARE(windowRectangleOf(battle), QRect(190, 105, 596, 470));
    RECT client{};
    GetClientRect(battle, &client);
    QCOMPARE(QSize(client.right, client.bottom), fixture.window().size());
}

void TestWindowWindows::boxOpensCentredByItsFrame() {
    FormFixture fixture;
    QVERIFY(fixture.show());
    RECT frame{}, client{};
    BoxAnswerer answerer([&](QMessageBox *box) {
        if (!QTest::qWaitForWindowExposed(box))
            return;
        GetWindowRect(handleOf(*box), &frame);
        GetClientRect(handleOf(*box), &client);
    });
    showBattleEndBox(winMessage(1));
    QCOMPARE(answerer.answered(), 1);
    const QRect seen(QPoint(frame.left, frame.top), QPoint(frame.right - 1, frame.bottom - 1));
    QVERIFY2(seen.height() > client.bottom, "the system framed the box");
    const QPoint offCentre = seen.center() - QGuiApplication::primaryScreen()->geometry().center();
    QVERIFY2(qAbs(offCentre.x()) <= 2 && qAbs(offCentre.y()) <= 2,
             qPrintable(QStringLiteral("%1, %2 off").arg(offCentre.x()).arg(offCentre.y())));
}

SPELLDUEL_TEST_MAIN(TestWindowWindows)
#include "test_window_windows.moc"
