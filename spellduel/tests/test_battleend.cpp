/*
 * Plays turns that end a battle and checks the window before, during and after the result box. The
 * fixture keeps the real modal box, so the click on the action button returns only once a
 * BoxAnswerer has pressed a key; its callback is where the state behind the box is seen. Rolls are
 * pushed before the click that uses them, and hit points are often set directly in the fields to
 * bring the end within one turn.
 */
#include "BoxAnswerer.h"
#include "ProgramTitle.h"
#include "WindowTest.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>

// The window's state while a box is open: "omaehp iruhp katinuki | omae1 omae2 iru1 iru2".
static QString snapshot(const FormFixture &fixture) {
    const auto text = [&](const char *name) { return fixture.field(QLatin1String(name))->text(); };
    return QStringList{text("omaehp"), text("iruhp"), text("katinuki"), "|",
                       text("omae1"),  text("omae2"), text("iru1"),     text("iru2")}
        .join(' ');
}

class TestBattleEnd : public WindowTest {
    Q_OBJECT

private slots:
    void endOfOneTurn_data();
    void endOfOneTurn();
    void boxLooksAndAnswers_data();
    void boxLooksAndAnswers();
    void fullBattleToAWinThenToALoss();
    void timersTickWhileTheBoxIsOpen();
    void finalSlotStaysShownUntilTheTurnEnds();
    void spellsCarryIntoTheNextBattle();
};

void TestBattleEnd::endOfOneTurn_data() {
    QTest::addColumn<QString>("start"); // "omaehp iruhp katinuki" before a plain attack
    QTest::addColumn<int>("roll");
    QTest::addColumn<QStringList>("whileOpen"); // snapshot per box
    QTest::addColumn<QString>("after");         // "omaehp iruhp katinuki"

    // The player's half of the turn is the same in these rows; only the opponent's half follows
    // the roll.
    const QString attack = "| お前の攻撃！ イルイルに300ダメージ！ ";
    // 3000 - 400 = 2600 and 300 - 300 = 0, so the win is counted before the box opens. The new
    // battle gives the opponent 3000 plus 1000 for each win: 4000 here, 6000 after three wins and
    // 11000 after eight.
    QTest::newRow("opponent exactly 0 wins")
        << "3000 300 0" << 0
        << QStringList{"2600 0 1 " + attack + "イルイルの攻撃！ お前に400ダメージ！"}
        << "3000 4000 1";
    QTest::newRow("opponent exactly 1 goes on") << "3000 301 0" << 0 << QStringList{} << "2600 1 0";
    QTest::newRow("player exactly 0 loses")
        << "400 3000 5" << 0
        << QStringList{"0 2700 0 " + attack + "イルイルの攻撃！ お前に400ダメージ！"}
        << "3000 3000 0";
    QTest::newRow("player exactly 1 goes on") << "401 3000 5" << 0 << QStringList{} << "1 2700 5";
    // The opponent's fall decides: with both at 0 the streak rises to 1 and no loss is announced.
    QTest::newRow("both down is a win only")
        << "400 300 0" << 0
        << QStringList{"0 0 1 " + attack + "イルイルの攻撃！ お前に400ダメージ！"} << "3000 4000 1";
    QTest::newRow("third win") << "3000 100 2" << 5
                               << QStringList{"2700 -200 3 " + attack +
                                              "イルイルのファヤ！ お前に300ダメージ！"}
                               << "3000 6000 3";
    QTest::newRow("eighth win") << "3000 250 7" << 10
                                << QStringList{"2000 -50 8 " + attack +
                                               "イルイルのサダラ！ お前に1000ダメージ！"}
                                << "3000 11000 8";
    // Hit points are not cut off at 0 while the box is open: 150 - 400 leaves -250.
    QTest::newRow("loser's field shows its negative value")
        << "150 3000 3" << 0
        << QStringList{"-250 2700 0 " + attack + "イルイルの攻撃！ お前に400ダメージ！"}
        << "3000 3000 0";
}

void TestBattleEnd::endOfOneTurn() {
    QFETCH(QString, start);
    QFETCH(int, roll);
    QFETCH(QStringList, whileOpen);
    FormFixture fixture(FormFixture::Box::Real);
    QVERIFY(fixture.show());
    fixture.field("omaehp")->setText(start.section(' ', 0, 0));
    fixture.field("iruhp")->setText(start.section(' ', 1, 1));
    fixture.field("katinuki")->setText(start.section(' ', 2, 2));
    QStringList seen;
    // The answerer must exist before the click, since the box holds up the code below until it is
    // answered.
    BoxAnswerer answerer([&](QMessageBox *) { seen.append(snapshot(fixture)); });
    fixture.random.push({roll});
    // No option is chosen first, so the turn uses the window's initial choice, the plain attack.
    QTest::mouseClick(fixture.button("action"), Qt::LeftButton);
    // Rows that go on expect an empty list, which proves that no box opened.
    QCOMPARE(seen, whileOpen);
    QCOMPARE(answerer.answered(), whileOpen.size());
    QFETCH(QString, after);
    QCOMPARE(QStringList({fixture.field("omaehp")->text(), fixture.field("iruhp")->text(),
                          fixture.field("katinuki")->text()})
                 .join(' '),
             after);
    // The message lines are expected to be empty only after a battle has ended.
    if (!whileOpen.isEmpty()) {
        for (QLineEdit *line : {fixture.field("omae1"), fixture.field("omae2"),
                                fixture.field("iru1"), fixture.field("iru2")})
            QVERIFY(line->text().isEmpty());
    }
}

void TestBattleEnd::boxLooksAndAnswers_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("iruhp");
    QTest::addColumn<QString>("text");
    QTest::newRow("win, Enter") << int(Qt::Key_Return) << "300"
                                << "イルイルを倒した!おめでとう!1回勝ち抜き";
    QTest::newRow("win, Esc") << int(Qt::Key_Escape) << "300"
                              << "イルイルを倒した!おめでとう!1回勝ち抜き";
    QTest::newRow("loss, keypad Enter") << int(Qt::Key_Enter) << "3000"
                                        << "イルイルにやられた!残念!";
}

void TestBattleEnd::boxLooksAndAnswers() {
    QFETCH(int, key);
    FormFixture fixture(FormFixture::Box::Real);
    QVERIFY(fixture.show());
    QFETCH(QString, iruhp);
    fixture.field("iruhp")->setText(iruhp);
    // Roll 0 costs the player 400, so the player reaches 0 in each row. An opponent at 300 falls
    // as well, which makes it a win; one at 3000 is left with 2700, which makes it a loss.
    fixture.field("omaehp")->setText("400");
    bool looked = false;
    BoxAnswerer answerer(
        [&](QMessageBox *box) {
            // Set before the checks, because a failed check leaves only this callback; the flag
            // then still tells that a box appeared.
            looked = true;
            QCOMPARE(box->windowTitle(), programTitle(QCoreApplication::applicationFilePath()));
            // The literal pins what programTitle() returns and ties the test to the name of its
            // own executable.
            QCOMPARE(box->windowTitle(), QStringLiteral("spellduel_test_battleend"));
            QCOMPARE(box->icon(), QMessageBox::NoIcon);
            QCOMPARE(box->buttons().size(), 1);
            QCOMPARE(box->buttons().first()->text(), QStringLiteral("OK"));
            QVERIFY(box->isModal());
            QCOMPARE(box->windowModality(), Qt::ApplicationModal);
            const QRect screen = box->screen()->availableGeometry();
            const QPoint offset = box->frameGeometry().center() - screen.center();
            // A small tolerance leaves room for rounding when a box and a screen of odd and even
            // sizes are centred.
            QVERIFY2(offset.manhattanLength() <= 2, qPrintable(QString::number(offset.x())));
            QVERIFY(box->frameGeometry().width() <= screen.width() / 2 + 100);
        },
        Qt::Key(key));
    fixture.random.push({0});
    QTest::mouseClick(fixture.button("action"), Qt::LeftButton);
    QVERIFY(looked);
    QFETCH(QString, text);
    QCOMPARE(answerer.texts(), QStringList{text});
}

void TestBattleEnd::fullBattleToAWinThenToALoss() {
    FormFixture fixture(FormFixture::Box::Real);
    QVERIFY(fixture.show());
    QStringList seen;
    BoxAnswerer answerer([&](QMessageBox *) { seen.append(snapshot(fixture)); });
    // Plays one turn: the choice comes first, then the single roll for the opponent, then the
    // action.
    const auto turn = [&](QRadioButton *choice, int roll) {
        QTest::mouseClick(choice, Qt::LeftButton);
        fixture.random.push({roll});
        QTest::mouseClick(fixture.button("action"), Qt::LeftButton);
    };

    // The five draws fill waza1 to waza5 in order: ウォタ, リペル, ファヤ, ハズレ, エアル.
    fixture.random.push({5, 3, 0, 4, 6});
    QTest::mouseClick(fixture.button("mahou"), Qt::LeftButton);
    turn(fixture.option("waza1"), 10); // ウォタ: opponent 2750, no move above 2000
    turn(fixture.option("waza2"), 0);  // リペル: player 2600 + 500
    turn(fixture.option("waza4"), 10); // ハズレ: nothing
    // The player has 3000 + 500 - 400 = 3100 and the opponent 3000 - 250 = 2750; the blank spell
    // changed neither.
    QCOMPARE(snapshot(fixture).section(" |", 0, 0), QStringLiteral("3100 2750 0"));
    // A cast empties its own slot, and so does the blank spell.
    QCOMPARE(fixture.basicCaptions(), QStringList({"", "", "ファヤ", "", "エアル"}));
    // Nine attacks take 2700 from 2750 and leave 50. The first four rolls cost the player 1000
    // together and the five zeros 400 each, so 3100 falls to 100.
    for (int roll : {10, 10, 10, 11, 0, 0, 0, 0, 0})
        turn(fixture.option("kougeki"), roll);
    // The plain attack has thrown away the two spells that were left; QStringList(5) is five empty
    // captions.
    QCOMPARE(fixture.basicCaptions(), QStringList(5));
    QCOMPARE(snapshot(fixture).section(" |", 0, 0), QStringLiteral("100 50 0"));
    QVERIFY(seen.isEmpty());
    turn(fixture.option("kougeki"), 0); // both fall: a win only
    QCOMPARE(seen, QStringList({"-300 -250 1 | お前の攻撃！ イルイルに300ダメージ！ "
                                "イルイルの攻撃！ お前に400ダメージ！"}));
    QCOMPARE(answerer.texts(), QStringList({"イルイルを倒した!おめでとう!1回勝ち抜き"}));
    // The four spaces after the bar join four empty message lines.
    QCOMPARE(snapshot(fixture), QStringLiteral("3000 4000 1 |    "));

    // Seven rounds take 2800 from the player's 3000 and 2100 from the opponent's 4000. The eighth
    // brings the player to -200, and the streak falls to 0.
    for (int i = 0; i < 7; ++i)
        turn(fixture.option("kougeki"), 0);
    QCOMPARE(snapshot(fixture).section(" |", 0, 0), QStringLiteral("200 1900 1"));
    turn(fixture.option("kougeki"), 0);
    QCOMPARE(seen.last(), QStringLiteral("-200 1600 0 | お前の攻撃！ イルイルに300ダメージ！ "
                                         "イルイルの攻撃！ お前に400ダメージ！"));
    QCOMPARE(answerer.texts().last(), QStringLiteral("イルイルにやられた!残念!"));
    QCOMPARE(snapshot(fixture), QStringLiteral("3000 3000 0 |    "));

    // The streak starts again from 1.
    fixture.field("iruhp")->setText("100");
    turn(fixture.option("kougeki"), 10);
    QCOMPARE(answerer.texts().last(), QStringLiteral("イルイルを倒した!おめでとう!1回勝ち抜き"));
    QCOMPARE(answerer.answered(), 3);
}

void TestBattleEnd::timersTickWhileTheBoxIsOpen() {
    FormFixture fixture(FormFixture::Box::Real);
    QVERIFY(fixture.show());
    int ticks = 0;
    connect(fixture.timer(), &QTimer::timeout, this, [&] { ++ticks; });
    fixture.setCaptions("theend1=アルティマ");
    QTest::mouseClick(fixture.option("theend1"), Qt::LeftButton);
    int ticksWhileOpen = 0;
    BoxAnswerer answerer([&](QMessageBox *) {
        QVERIFY(fixture.timer()->isActive());
        QVERIFY(fixture.control("en")->isVisible());
        const int before = ticks;
        // qWait keeps handling events, so ticks can arrive during the wait while the box stays
        // open.
        QTest::qWait(350);
        ticksWhileOpen = ticks - before;
    });
    fixture.random.push({0});
    QTest::mouseClick(fixture.button("action"), Qt::LeftButton);
    QCOMPARE(answerer.answered(), 1);
    // A lower bound, since the exact number of ticks in 350 milliseconds depends on the machine's
    // load.
    QVERIFY2(ticksWhileOpen >= 2, qPrintable(QString::number(ticksWhileOpen)));
    fixture.timer()->stop();
}

void TestBattleEnd::finalSlotStaysShownUntilTheTurnEnds() {
    FormFixture fixture(FormFixture::Box::Real);
    QVERIFY(fixture.show());
    // One spell in each tier, with none selected: the turn is a plain attack, which discards them
    // all.
    fixture.setCaptions("waza1=ファヤ ra1=ファヤラ ga1=ファヤガ theend1=ヲメガ");
    fixture.field("iruhp")->setText("300");
    QString shownWhileOpen;
    BoxAnswerer answerer([&](QMessageBox *) {
        for (QRadioButton *slot : {fixture.option("waza1"), fixture.option("ra1"),
                                   fixture.option("ga1"), fixture.option("theend1")})
            shownWhileOpen +=
                slot->objectName() + '=' + slot->text() + (slot->isVisible() ? "+ " : "- ");
    });
    fixture.random.push({0});
    QTest::mouseClick(fixture.button("action"), Qt::LeftButton);
    // A plus marks a visible slot. The basic slot stays visible when emptied and the pair and
    // triple slots hide at once, but the final slot keeps its caption until the box is closed.
    QCOMPARE(shownWhileOpen, QStringLiteral("waza1=+ ra1=- ga1=- theend1=ヲメガ+ "));
    QVERIFY(!fixture.option("theend1")->isVisible());
    QVERIFY(fixture.option("theend1")->text().isEmpty());
}

void TestBattleEnd::spellsCarryIntoTheNextBattle() {
    FormFixture fixture(FormFixture::Box::Real);
    QVERIFY(fixture.show());
    fixture.random.push({0, 1, 2, 3, 6});
    QTest::mouseClick(fixture.button("mahou"), Qt::LeftButton);
    // エアル does 250 damage, exactly what the opponent is given below, so this cast ends the battle.
    QTest::mouseClick(fixture.option("waza5"), Qt::LeftButton);
    fixture.field("iruhp")->setText("250");
    // No inspection is needed here, but without an answerer the click on the action button would
    // wait at the box.
    BoxAnswerer answerer;
    fixture.random.push({10});
    QTest::mouseClick(fixture.button("action"), Qt::LeftButton);
    QCOMPARE(answerer.answered(), 1);
    // Only the cast slot is empty; the other spells and the selected option outlast the change of
    // battle.
    QCOMPARE(fixture.basicCaptions(), QStringList({"ファヤ", "サダー", "フリズ", "リペル", ""}));
    QVERIFY(fixture.option("waza5")->isChecked());
    QCOMPARE(fixture.field("iruhp")->text(), QStringLiteral("4000"));
}

SPELLDUEL_TEST_MAIN(TestBattleEnd)
#include "test_battleend.moc"
