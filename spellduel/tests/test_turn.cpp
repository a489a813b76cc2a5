/*
 * Plays turns through the battle window and checks what each leaves behind: hit points, message
 * lines, remaining basic spells, emptied fused slots and the finale's timer. A test sets captions
 * and a choice on a FormFixture, queues the random values the turn will use, then presses the
 * action button and reads the widgets back. oneTurn covers single turns from a table; the other
 * tests cover what a table row can't show, such as a choice carried into a second turn. HideLog
 * records the order in which slots are emptied and hidden, which the final state no longer
 * reveals.
 */
#include "WindowTest.h"

#include <QApplication>
#include <QTest>

namespace {

// At every hiding of a fused slot, notes which fused slots still hold a spell.
class HideLog : public QObject {
public:
    // Create the log after the captions are set, so that only the turn's own hidings are recorded.
    // It watches every fused slot, whether shown or not.
    explicit HideLog(const FormFixture &fixture) {
        for (const char *name : {"ra1", "ra2", "ra3", "ra4", "ga1", "ga2", "ga3", "theend1"}) {
            fusedSlots << fixture.option(QLatin1String(name));
            fusedSlots.last()->installEventFilter(this);
        }
    }
    QStringList entries;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        // HideToParent is sent when a child is hidden explicitly, even if its window was never
        // shown, so the tests using this log need not show theirs.
        if (event->type() == QEvent::HideToParent) {
            QString entry = watched->objectName() + ':';
            for (QRadioButton *slot : fusedSlots) {
                // The texts are read at the moment of hiding. An entry such as "ra1: ga1 ga2 ga3"
                // means ra1 was already empty by then while three triple slots were still filled.
                if (!slot->text().isEmpty())
                    entry += ' ' + slot->objectName();
            }
            entries << entry;
        }
        // Only observes: returning false lets the slot handle the event as usual.
        return false;
    }

private:
    // This order also fixes the order of the names within an entry.
    QList<QRadioButton *> fusedSlots;
};

} // namespace

// Tests that click with the mouse or check isVisible show the window first; the others leave it
// unshown and use setChecked and click().
class TestTurn : public WindowTest {
    Q_OBJECT

private slots:
    void oneTurn_data();
    void oneTurn();
    void checkedPairSlotKeepsEmptyingItsBasicSlots();
    void fusedSpellNotChosenIsGoneButItsBasicsStay();
    void castingFromAnySlotOfAGroupIsAlike();
    void attackClearsPairSlotsBeforeTripleSlots();
    void cleanUpEmptiesAllBeforeHidingThenTheFinalSlot();
    void finalSpellDuringARunningFinaleChangesNothing();
};

void TestTurn::oneTurn_data() {
    QTest::addColumn<QString>("captions");   // before the turn; fused slots named here are shown
    QTest::addColumn<QString>("checked");    // the player's choice
    QTest::addColumn<bool>("hideChecked");   // the choice was hidden by an earlier turn
    QTest::addColumn<int>("roll");           // the opponent's roll
    QTest::addColumn<QString>("startHp");    // "player opponent"
    QTest::addColumn<QString>("endHp");      // "player opponent"
    QTest::addColumn<QStringList>("lines");  // omae1, omae2, iru1, iru2
    QTest::addColumn<QStringList>("basics"); // captions of waza1..waza5 after the turn
    QTest::addColumn<bool>("finale");

    // A caption list holds slot=caption pairs separated by spaces, so a caption itself can't
    // contain a space.
    const QString all = "waza1=ファヤ waza2=サダー waza3=フリズ waza4=リペル waza5=エアル";
    const QStringList allBasics = {"ファヤ", "サダー", "フリズ", "リペル", "エアル"};
    const QString idle = "お前は何もしなかった！";
    // The rows with roll 0, 2, 3 or 4 expect this attack, those with 10 or 11 expect no move, and
    // those with 5 to 9 expect an opponent's spell.
    const QStringList attacked = {"イルイルの攻撃！", "お前に400ダメージ！"};
    const QStringList noMove = {"イルイルは何もしなかった！", ""};
    // Five null strings, which compare equal to the empty captions of waza1 to waza5.
    const QStringList none(5);

    QTest::newRow("attack, nothing drawn")
        << ""
        << "kougeki" << false << 0 << "3000 3000"
        << "2600 2700" << QStringList{"お前の攻撃！", "イルイルに300ダメージ！"} + attacked << none
        << false;
    QTest::newRow("attack discards every spell")
        << all + " ra1=グラビ ga2=サダガ"
        << "kougeki" << false << 4 << "3000 3000"
        << "2600 2700" << QStringList{"お前の攻撃！", "イルイルに300ダメージ！"} + attacked << none
        << false;
    // Only the cast slot is used up: waza3 empties and the other four keep their spells. The
    // opponent goes from 3000 to 2800, the player to 2700.
    QTest::newRow("basic damage") << all << "waza3" << false << 5 << "3000 3000"
                                  << "2700 2800"
                                  << QStringList{"お前のフリズ！", "イルイルに200ダメージ！",
                                                 "イルイルのファヤ！", "お前に300ダメージ！"}
                                  << QStringList{"ファヤ", "サダー", "", "リペル", "エアル"}
                                  << false;
    QTest::newRow("repair has no cap, opponent repairs first")
        << all << "waza4" << false << 8 << "3000 3000"
        << "3500 3300"
        << QStringList{"お前のリペル！", "お前に500リペア！", "イルイルのリペル！",
                       "イルイルに300リペア！"}
        << QStringList{"ファヤ", "サダー", "フリズ", "", "エアル"} << false;
    QTest::newRow("the stronger basic")
        << all << "waza5" << false << 6 << "3000 3000"
        << "2700 2750"
        << QStringList{"お前のエアル！", "イルイルに250ダメージ！", "イルイルのサダー！",
                       "お前に300ダメージ！"}
        << QStringList{"ファヤ", "サダー", "フリズ", "リペル", ""} << false;
    // The blank spell is used up like a real one, and the opponent still moves: the player loses
    // 300.
    QTest::newRow("blank spell casts nothing")
        << "waza1=ハズレ waza2=ファヤ"
        << "waza1" << false << 7 << "3000 3000"
        << "2700 3000" << QStringList{idle, "", "イルイルのフリズ！", "お前に300ダメージ！"}
        << QStringList{"", "ファヤ", "", "", ""} << false;
    QTest::newRow("empty checked basic slot") << "waza1=ファヤ"
                                              << "waza2" << false << 0 << "3000 3000"
                                              << "2600 3000" << QStringList{idle, ""} + attacked
                                              << QStringList{"ファヤ", "", "", "", ""} << false;
    QTest::newRow("pair spell uses up its two basics")
        << all + " ra1=グラビ"
        << "ra1" << false << 3 << "3000 3000"
        << "2600 2500" << QStringList{"お前のグラビ！", "イルイルに500ダメージ！！"} + attacked
        << QStringList{"", "", "フリズ", "リペル", "エアル"} << false;
    // Repair and damage in the same turn add up: 3000 + 900 - 1000 = 2900.
    QTest::newRow("last pair slot") << all + " ra4=リペルラ"
                                    << "ra4" << false << 9 << "3000 2000"
                                    << "2900 2000"
                                    << QStringList{"お前のリペルラ！", "お前に900リペア！",
                                                   "イルイルのファヤラ！", "お前に1000ダメージ！"}
                                    << QStringList{"ファヤ", "サダー", "フリズ", "", ""} << false;
    // ファヤ is no pair spell, so nothing is cast, yet ra2 still uses up waza2 and waza3.
    QTest::newRow("basic name in a pair slot casts nothing")
        << all + " ra2=ファヤ"
        << "ra2" << false << 10 << "3000 2001"
        << "3000 2001" << QStringList{idle, ""} + noMove
        << QStringList{"ファヤ", "", "", "リペル", "エアル"} << false;
    // A radio button stays checked when hidden, so ra3 is still the choice and empties waza3 and
    // waza4 without casting.
    QTest::newRow("hidden checked pair slot still uses up its basics")
        << all << "ra3" << true << 11 << "3000 2500"
        << "3000 2500" << QStringList{idle, ""} + noMove
        << QStringList{"ファヤ", "サダー", "", "", "エアル"} << false;
    QTest::newRow("triple damage")
        << all + " ga2=エレメンタルアタック"
        << "ga2" << false << 11 << "3000 5000"
        << "3000 2000"
        << QStringList{"お前のエレメンタルアタック！", "イルイルに3000ダメージ！"} + noMove
        << QStringList{"ファヤ", "", "", "", "エアル"} << false;
    // 1000 + 2000 - 400 = 2600, which also shows that the repair is applied to the low starting
    // value.
    QTest::newRow("triple repair")
        << all + " ga3=リペルガ"
        << "ga3" << false << 0 << "1000 3000"
        << "2600 3000" << QStringList{"お前のリペルガ！", "お前に2000リペア！"} + attacked
        << QStringList{"ファヤ", "サダー", "", "", ""} << false;
    QTest::newRow("hidden checked triple slot")
        << all << "ga1" << true << 0 << "3000 3000"
        << "2600 3000" << QStringList{idle, ""} + attacked
        << QStringList{"", "", "", "リペル", "エアル"} << false;
    // Starting at 11000 leaves the opponent 1000 after the 10000 damage, so the finale starts
    // without the battle ending.
    QTest::newRow("final spell against 11000")
        << all + " theend1=アルティマ"
        << "theend1" << false << 2 << "3000 11000"
        << "2600 1000" << QStringList{"お前のアルティマ！", "イルイルに10000ダメージ！"} + attacked
        << none << true;
}

void TestTurn::oneTurn() {
    QFETCH(QString, captions);
    QFETCH(QString, checked);
    QFETCH(bool, hideChecked);
    QFETCH(int, roll);
    QFETCH(QString, startHp);

    FormFixture fixture;
    TForm1 &form = fixture.window();
    // No row ends a battle: the battle end has its own tests.
    form.announceBattleEnd = [](const QString &text) { QFAIL(qPrintable(text)); };
    QVERIFY(fixture.show());
    fixture.setCaptions(captions);
    QRadioButton *choice = fixture.option(checked);
    // A fused slot with no caption in the row may be hidden, and a mouse click needs it visible.
    choice->show();
    QTest::mouseClick(choice, Qt::LeftButton);
    QVERIFY(choice->isChecked());
    // Hides the slot only after it was clicked, which leaves it checked but empty, as a previous
    // turn would.
    if (hideChecked) {
        choice->setText(QString());
        choice->hide();
    }
    // The start points are split at the space: "3000 11000" gives the player 3000 and the opponent
    // 11000.
    fixture.field("omaehp")->setText(startHp.section(' ', 0, 0));
    fixture.field("iruhp")->setText(startHp.section(' ', 1, 1));
    // Old text in the second lines makes sure a turn that expects an empty line really clears it.
    fixture.field("omae2")->setText("前のターン");
    fixture.field("iru2")->setText("前のターン");

    fixture.random.push({roll});
    QTest::mouseClick(fixture.button("action"), Qt::LeftButton);

    // Exactly one random number may be asked for in a turn, with bound 12; an extra draw would
    // fail here.
    QCOMPARE(fixture.random.boundsAsked(), QList<int>({12}));
    QTEST(fixture.field("omaehp")->text() + ' ' + fixture.field("iruhp")->text(), "endHp");
    QFETCH(QStringList, lines);
    QCOMPARE(QStringList({fixture.field("omae1")->text(), fixture.field("omae2")->text(),
                          fixture.field("iru1")->text(), fixture.field("iru2")->text()}),
             lines);
    QTEST(fixture.basicCaptions(), "basics");
    // The finale column is checked twice, since the timer must run exactly when the en control is
    // visible.
    QTEST(fixture.timer()->isActive(), "finale");
    QTEST(fixture.control("en")->isVisible(), "finale");
    // Whatever was chosen, no fused spell outlives the turn.
    for (QRadioButton *slot : {fixture.option("ra1"), fixture.option("ra2"), fixture.option("ra3"),
                               fixture.option("ra4"), fixture.option("ga1"), fixture.option("ga2"),
                               fixture.option("ga3"), fixture.option("theend1")}) {
        QVERIFY2(!slot->isVisible() && slot->text().isEmpty(), qPrintable(slot->objectName()));
    }
    // The choice survives the turn even if its slot was hidden, so the next turn starts from it.
    QVERIFY(choice->isChecked());
    QCOMPARE(fixture.field("katinuki")->text(), QStringLiteral("0"));
}

void TestTurn::checkedPairSlotKeepsEmptyingItsBasicSlots() {
    FormFixture fixture;
    QVERIFY(fixture.show());
    fixture.setCaptions("waza1=ファヤ waza2=ファヤ ra1=ファヤラ");
    QTest::mouseClick(fixture.option("ra1"), Qt::LeftButton);
    // One value for the first turn, five for the redraw and one for the second turn. The 11s keep
    // the opponent idle, and each 3 draws リペル.
    fixture.random.push({11, 3, 3, 3, 3, 3, 11});
    QTest::mouseClick(fixture.button("action"), Qt::LeftButton);
    QCOMPARE(fixture.field("iruhp")->text(), QStringLiteral("2300"));

    QTest::mouseClick(fixture.button("mahou"), Qt::LeftButton);
    QCOMPARE(fixture.basicCaptions(), QStringList(5, "リペル"));
    // ra1 is now empty but still checked, so this turn casts nothing and yet takes the new spells
    // from waza1 and waza2.
    QTest::mouseClick(fixture.button("action"), Qt::LeftButton);
    QVERIFY(fixture.option("ra1")->isChecked());
    QCOMPARE(fixture.field("omae1")->text(), QStringLiteral("お前は何もしなかった！"));
    QCOMPARE(fixture.field("iruhp")->text(), QStringLiteral("2300"));
    QCOMPARE(fixture.basicCaptions(), QStringList({"", "", "リペル", "リペル", "リペル"}));
}

void TestTurn::fusedSpellNotChosenIsGoneButItsBasicsStay() {
    FormFixture fixture;
    QVERIFY(fixture.show());
    fixture.setCaptions("waza2=ウォタ waza3=ウォタ ra2=ウォタラ");
    // The chosen waza5 is empty, so nothing is cast and any change to the other slots comes from
    // the clean-up alone.
    QTest::mouseClick(fixture.option("waza5"), Qt::LeftButton);
    fixture.random.push({10});
    QTest::mouseClick(fixture.button("action"), Qt::LeftButton);
    QVERIFY(!fixture.option("ra2")->isVisible());
    QVERIFY(fixture.option("ra2")->text().isEmpty());
    QCOMPARE(fixture.basicCaptions(), QStringList({"", "ウォタ", "ウォタ", "", ""}));
}

void TestTurn::castingFromAnySlotOfAGroupIsAlike() {
    for (const char *slot : {"ra1", "ra2", "ra3", "ra4"}) {
        // A new fixture for each slot makes every cast start from the same points, ending at 2200
        // after 800 damage.
        FormFixture fixture;
        fixture.setCaptions(QStringLiteral("%1=ポイズ").arg(slot));
        fixture.option(slot)->setChecked(true);
        fixture.random.push({10});
        fixture.button("action")->click();
        QCOMPARE(fixture.field("iruhp")->text(), QStringLiteral("2200"));
        QCOMPARE(fixture.field("omae1")->text(), QStringLiteral("お前のポイズ！"));
        QCOMPARE(fixture.field("omae2")->text(), QStringLiteral("イルイルに800ダメージ！！"));
    }
}

void TestTurn::attackClearsPairSlotsBeforeTripleSlots() {
    FormFixture fixture;
    fixture.setCaptions("ra1=グラビ ra2=グラビ ra3=ポイズ ra4=ホーリ ga1=サダガ ga2=サダガ "
                        "ga3=ファヤガ");
    // No option is checked in this test, so the turn uses the choice a new window starts with.
    HideLog log(fixture);
    fixture.random.push({10});
    fixture.button("action")->click();
    // The pair slots are emptied, then hidden, before the triple slots are touched.
    QCOMPARE(log.entries, QStringList({"ra1: ga1 ga2 ga3", "ra2: ga1 ga2 ga3", "ra3: ga1 ga2 ga3",
                                       "ra4: ga1 ga2 ga3", "ga1:", "ga2:", "ga3:"}));
}

void TestTurn::cleanUpEmptiesAllBeforeHidingThenTheFinalSlot() {
    FormFixture fixture;
    fixture.setCaptions("ra1=グラビ ra4=ホーリ ga2=サダガ theend1=ヲメガ");
    // Choosing a basic slot avoids the attack, which clears the slots in a different order. Here
    // pair and triple slots are all emptied before the first is hidden, and theend1 is emptied
    // after that.
    fixture.option("waza1")->setChecked(true);
    HideLog log(fixture);
    fixture.random.push({10});
    fixture.button("action")->click();
    // Only the shown slots report their hiding.
    QCOMPARE(log.entries,
             QStringList({"ra1: theend1", "ra4: theend1", "ga2: theend1", "theend1:"}));
}

void TestTurn::finalSpellDuringARunningFinaleChangesNothing() {
    FormFixture fixture;
    TForm1 &form = fixture.window();
    fixture.setCaptions("theend1=ヲメガ");
    fixture.option("theend1")->setChecked(true);
    // Enough points for two final spells: 30000 falls to 20000, then to 10000, so neither turn
    // ends the battle.
    fixture.field("iruhp")->setText("30000");
    fixture.random.push({0, 0});
    fixture.button("action")->click();
    QVERIFY(fixture.timer()->isActive());
    const int remaining = fixture.timer()->remainingTime();
    // Moves the control to a place of the test's choosing, so that a second start of the finale
    // that repositions it would show.
    fixture.control("en")->setGeometry(400, 100, 100, 100);
    // Time passes, with no event handled, so no tick runs: a timer started again would have its
    // whole interval once more, give or take the 5% by which a coarse timer may move.
    QTest::qSleep(50);
    // The first turn emptied theend1 but left it checked, so a new caption is all the second cast
    // needs.
    fixture.setCaptions("theend1=アルティマ");
    fixture.button("action")->click();
    QCOMPARE(fixture.field("iruhp")->text(), QStringLiteral("10000"));
    QVERIFY(fixture.timer()->isActive());
    // Not restarted: the running interval goes on counting down.
    QVERIFY(fixture.timer()->remainingTime() <= remaining);
    // The limit of 40 is below the 50 ms slept, leaving 10 ms of slack for an undisturbed timer.
    QCOMPARE_LE(fixture.timer()->remainingTime(), fixture.timer()->interval() - 40);
    QCOMPARE(fixture.control("en")->geometry(), QRect(400, 100, 100, 100));
    // The window was never shown, so isVisible would be false; isVisibleTo asks whether the
    // control would appear with its form.
    QVERIFY(fixture.control("en")->isVisibleTo(&form));
}

SPELLDUEL_TEST_MAIN(TestTurn)
#include "test_turn.moc"
