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
    QTest::newRow("last values") << empty << QList<int>{5, 6, 6, 5, 4}
                                 << QStringList{"ウォタ", "エアル", "エアル", "ウォタ", "ハズレ"};
    QTest::newRow("all full") << QStringList{"ファヤ", "ファヤ", "ハズレ", "リペル", "エアル"}
                              << QList<int>{6, 6, 6, 6, 6}
                              << QStringList{"ファヤ", "ファヤ", "ハズレ", "リペル", "エアル"};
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
    TForm1 &form = *fixture.form;
    QVERIFY(fixture.show());
    QRadioButton *basics[] = {form.waza1, form.waza2, form.waza3, form.waza4, form.waza5};
    for (int index = 0; index < 5; ++index)
        basics[index]->setText(before.at(index));
    for (int value : draws)
        fixture.random.push({value});
    QTest::mouseClick(form.mahou, Qt::LeftButton);
    QTEST(fixture.basicCaptions(), "after");
    QCOMPARE(fixture.random.boundsAsked(), QList<int>(5, 7));
}

void TestDrawing::changesNothingElse() {
    FormFixture fixture;
    TForm1 &form = *fixture.form;
    fixture.setCaptions("ra2=グラビ");
    form.omaehp->setText("-5");
    form.iru1->setText("イルイルの攻撃！");
    fixture.random.push({1, 1, 1, 1, 1});
    form.mahou->click();
    QVERIFY(form.kougeki->isChecked());
    QCOMPARE(form.ra2->text(), QStringLiteral("グラビ"));
    QVERIFY(form.ra2->isVisibleTo(&form));
    QVERIFY(!form.ra1->isVisibleTo(&form));
    QCOMPARE(form.omaehp->text(), QStringLiteral("-5"));
    QCOMPARE(form.iruhp->text(), QStringLiteral("3000"));
    QCOMPARE(form.katinuki->text(), QStringLiteral("0"));
    QCOMPARE(form.iru1->text(), QStringLiteral("イルイルの攻撃！"));
    QVERIFY(form.omae1->text().isEmpty());
    QVERIFY(fixture.announcements.isEmpty());
}

void TestDrawing::checkedEmptySlotStaysCheckedAndIsFilled() {
    FormFixture fixture;
    TForm1 &form = *fixture.form;
    QVERIFY(fixture.show());
    QTest::mouseClick(form.waza4, Qt::LeftButton);
    fixture.random.push({0, 0, 0, 5, 0});
    QTest::mouseClick(form.mahou, Qt::LeftButton);
    QVERIFY(form.waza4->isChecked());
    QCOMPARE(form.waza4->text(), QStringLiteral("ウォタ"));
    fixture.random.push({10});
    QTest::mouseClick(form.action, Qt::LeftButton);
    QCOMPARE(form.iruhp->text(), QStringLiteral("2750"));
}

SPELLDUEL_TEST_MAIN(TestDrawing)
#include "test_drawing.moc"
