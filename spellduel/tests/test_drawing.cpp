/*
 * Clicks the "mahou" button of the battle window and checks which captions it leaves in the five
 * "waza" slots. The tests queue numbers on the fixture's random source before the click, so the
 * expected spell in each slot follows from the number at its position. The data-driven test covers
 * the filling itself and the numbers asked for. The other two check that fields and fused slots
 * keep their state, and that a slot checked while empty can be cast once filled.
 */
#include "WindowTest.h"

#include <QApplication>
#include <QTest>

class TestDrawing : public WindowTest {
    Q_OBJECT

private slots:
    void fillsOnlyEmptySlots_data();
    void fillsOnlyEmptySlots();
    void changesNothingElse();
    void checkedEmptySlotStaysCheckedAndIsFilled();
};

void TestDrawing::fillsOnlyEmptySlots_data() {
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QList<int>>("draws");
    QTest::addColumn<QStringList>("after");
    const QStringList empty(5);
    QTest::newRow("all empty") << empty << QList<int>{0, 1, 2, 3, 4}
                               << QStringList{"ファヤ", "サダー", "フリズ", "リペル", "ハズレ"};
    // 5 and 6 are the top of the range, and repeated numbers may give the same spell twice.
    QTest::newRow("last values") << empty << QList<int>{5, 6, 6, 5, 4}
                                 << QStringList{"ウォタ", "エアル", "エアル", "ウォタ", "ハズレ"};
    QTest::newRow("all full") << QStringList{"ファヤ", "ファヤ", "ハズレ", "リペル", "エアル"}
                              << QList<int>{6, 6, 6, 6, 6}
                              << QStringList{"ファヤ", "ファヤ", "ハズレ", "リペル", "エアル"};
    // Full slots use up a number too: the 0s go to slots 1, 3 and 5 and are dropped, so slot 2
    // gets 3 (リペル) and slot 4 gets 5 (ウォタ). If full slots were skipped, slot 2 would get 0, ファヤ.
    QTest::newRow("slots 2 and 4 take draws 2 and 4")
        << QStringList{"サダー", "", "サダー", "", "サダー"} << QList<int>{0, 3, 0, 5, 0}
        << QStringList{"サダー", "リペル", "サダー", "ウォタ", "サダー"};
    QTest::newRow("any text is kept")
        << QStringList{"", "x", "", "", "グラビ"} << QList<int>{2, 2, 2, 2, 2}
        << QStringList{"フリズ", "x", "フリズ", "フリズ", "グラビ"};
}

void TestDrawing::fillsOnlyEmptySlots() {
    QFETCH(QStringList, before);
    QFETCH(QList<int>, draws);
    FormFixture fixture;
    QVERIFY(fixture.show());
    for (int index = 0; index < 5; ++index)
        fixture.option(QStringLiteral("waza%1").arg(index + 1))->setText(before.at(index));
    for (int value : draws)
        fixture.random.push({value});
    QTest::mouseClick(fixture.button("mahou"), Qt::LeftButton);
    QTEST(fixture.basicCaptions(), "after");
    // Five requests with bound 7, not the list {5, 7}. The count holds for the "all full" row as
    // well.
    QCOMPARE(fixture.random.boundsAsked(), QList<int>(5, 7));
}

void TestDrawing::changesNothingElse() {
    FormFixture fixture;
    TForm1 &form = fixture.window();
    fixture.setCaptions("ra2=グラビ");
    fixture.field("omaehp")->setText("-5");
    fixture.field("iru1")->setText("イルイルの攻撃！");
    fixture.random.push({1, 1, 1, 1, 1});
    fixture.button("mahou")->click();
    QVERIFY(fixture.option("kougeki")->isChecked());
    QCOMPARE(fixture.option("ra2")->text(), QStringLiteral("グラビ"));
    // The window is not shown in this test, so isVisible() would be false for its children;
    // isVisibleTo() ignores that.
    QVERIFY(fixture.option("ra2")->isVisibleTo(&form));
    QVERIFY(!fixture.option("ra1")->isVisibleTo(&form));
    QCOMPARE(fixture.field("omaehp")->text(), QStringLiteral("-5"));
    QCOMPARE(fixture.field("iruhp")->text(), QStringLiteral("3000"));
    QCOMPARE(fixture.field("katinuki")->text(), QStringLiteral("0"));
    QCOMPARE(fixture.field("iru1")->text(), QStringLiteral("イルイルの攻撃！"));
    QVERIFY(fixture.field("omae1")->text().isEmpty());
    QVERIFY(fixture.announcements.isEmpty());
}

void TestDrawing::checkedEmptySlotStaysCheckedAndIsFilled() {
    FormFixture fixture;
    QVERIFY(fixture.show());
    QTest::mouseClick(fixture.option("waza4"), Qt::LeftButton);
    fixture.random.push({0, 0, 0, 5, 0});
    QTest::mouseClick(fixture.button("mahou"), Qt::LeftButton);
    QVERIFY(fixture.option("waza4")->isChecked());
    // Only the fourth number is 5, so ウォタ here shows that slot 4 got the number at its own
    // position.
    QCOMPARE(fixture.option("waza4")->text(), QStringLiteral("ウォタ"));
    fixture.random.push({10});
    QTest::mouseClick(fixture.button("action"), Qt::LeftButton);
    QCOMPARE(fixture.field("iruhp")->text(), QStringLiteral("2750"));
}

SPELLDUEL_TEST_MAIN(TestDrawing)
#include "test_drawing.moc"
