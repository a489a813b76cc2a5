#include "ProgramTitle.h"
#include "WindowTest.h"

#include <QTest>

#include <windows.h>

// The taskbar button on Windows: it belongs to the application's window, titled with the
// program title, which owns the battle window and minimises with it.
class TestTaskbarWindows : public WindowTest {
    Q_OBJECT

private slots:
    void initTestCase();
    void buttonShowsTheProgramTitle_data();
    void buttonShowsTheProgramTitle();
    void minimisingHidesTheWindowWithItsApplication();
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

} // namespace

void TestTaskbarWindows::initTestCase() {
    if (QGuiApplication::platformName() != QLatin1String("windows"))
        QSKIP("needs the windows platform");
}

void TestTaskbarWindows::buttonShowsTheProgramTitle_data() {
    QTest::addColumn<int>("showings");
    QTest::newRow("first showing") << 1;
    // Qt sets a window's owner anew each time it shows it.
    QTest::newRow("shown again") << 2;
}

void TestTaskbarWindows::buttonShowsTheProgramTitle() {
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
    QCOMPARE(textOf(owner), QStringLiteral("spellduel_test_taskbar_windows"));
    QCOMPARE(textOf(battle), QStringLiteral("ソルベリカ"));
    // What gives the owner the button and the battle window none.
    QVERIFY(IsWindowVisible(owner));
    QVERIFY(!(GetWindowLongPtrW(owner, GWL_EXSTYLE) & WS_EX_TOOLWINDOW));
    QVERIFY(!(GetWindowLongPtrW(battle, GWL_EXSTYLE) & WS_EX_APPWINDOW));
    RECT bounds{};
    GetWindowRect(owner, &bounds);
    QCOMPARE(QSize(bounds.right - bounds.left, bounds.bottom - bounds.top), QSize(0, 0));
}

void TestTaskbarWindows::minimisingHidesTheWindowWithItsApplication() {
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

SPELLDUEL_TEST_MAIN(TestTaskbarWindows)
#include "test_taskbar_windows.moc"
