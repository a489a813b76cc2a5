/*
 * Checks the battle rules through plain calls, without a window: the opponent's move for a given
 * roll, arithmetic on numbers kept as text, end-of-battle results, the title taken from a program
 * path, and the two random sources. Qt Test runs each slot ending in _data first, and its namesake
 * then runs once per row, reading the columns by name. The slots share no state, so they can run
 * alone or in any order.
 */
#include "BattleEnd.h"
#include "ClockSeededRandom.h"
#include "HpNumber.h"
#include "OpponentMove.h"
#include "ProgramTitle.h"
#include "ScriptedRandom.h"

#include <QTest>

// addColumn and QTEST keep values in the table by meta-type, so the enum must be registered at
// global scope before its first use.
Q_DECLARE_METATYPE(HpTarget)

class TestBattleRules : public QObject {
    Q_OBJECT

private slots:
    void opponentMoves_data();
    void opponentMoves();
    void numberFields_data();
    void numberFields();
    void battleEndTexts();
    void programTitleFromFileName_data();
    void programTitleFromFileName();
    void clockSeedsTheGenerator();
    void drawsAreUniformBelowTheBound();
    void scriptedDrawsRecordTheirBounds();
};

void TestBattleRules::opponentMoves_data() {
    QTest::addColumn<int>("roll");
    QTest::addColumn<int>("opponentHp");
    QTest::addColumn<QString>("firstLine");
    QTest::addColumn<QString>("secondLine");
    QTest::addColumn<HpTarget>("target");
    QTest::addColumn<int>("change");

    constexpr HpTarget player = HpTarget::Player;
    for (int roll = 0; roll <= 4; ++roll)
        QTest::addRow("attack %d", roll) << roll << 3000 << "イルイルの攻撃！"
                                         << "お前に400ダメージ！" << player << -400;
    QTest::newRow("fire") << 5 << 3000 << "イルイルのファヤ！"
                          << "お前に300ダメージ！" << player << -300;
    QTest::newRow("thunder") << 6 << 3000 << "イルイルのサダー！"
                             << "お前に300ダメージ！" << player << -300;
    QTest::newRow("ice") << 7 << 3000 << "イルイルのフリズ！"
                         << "お前に300ダメージ！" << player << -300;
    QTest::newRow("repair") << 8 << 3000 << "イルイルのリペル！"
                            << "イルイルに300リペア！" << HpTarget::Opponent << 300;
    // Indexed by roll - 9, so roll 10 expects strong[1].
    const char *strong[] = {"イルイルのファヤラ！", "イルイルのサダラ！", "イルイルのフリズラ！"};
    // Each strong roll is tried on both sides of its limit: at 2000 and -50 hit points the spell
    // is cast, at 2001 the opponent does nothing, with an empty second line and a change of 0.
    for (int roll = 9; roll <= 11; ++roll) {
        QTest::addRow("roll %d at 2000", roll)
            << roll << 2000 << strong[roll - 9] << "お前に1000ダメージ！" << player << -1000;
        QTest::addRow("roll %d at -50", roll)
            << roll << -50 << strong[roll - 9] << "お前に1000ダメージ！" << player << -1000;
        QTest::addRow("roll %d at 2001", roll)
            << roll << 2001 << "イルイルは何もしなかった！" << QString() << HpTarget::Opponent << 0;
    }
}

void TestBattleRules::opponentMoves() {
    QFETCH(int, roll);
    QFETCH(int, opponentHp);
    const OpponentMove move = opponentMove(roll, opponentHp);
    QTEST(move.firstLine, "firstLine");
    QTEST(move.secondLine, "secondLine");
    QTEST(move.hpChange, "change");
    // A change of 0 affects nobody, so the target given in the "did nothing" rows only fills the
    // column and is not compared.
    if (move.hpChange != 0)
        QTEST(move.target, "target");
}

void TestBattleRules::numberFields_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("change");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("changed");
    QTest::newRow("damage") << "3000" << -400 << 3000 << "2600";
    QTest::newRow("to zero") << "300" << -300 << 300 << "0";
    QTest::newRow("below zero") << "300" << -400 << 300 << "-100";
    QTest::newRow("negative read") << "-250" << 500 << -250 << "250";
    QTest::newRow("no cap") << "3000" << 500 << 3000 << "3500";
    QTest::newRow("32-bit wrap up") << "2147483647" << 1 << 2147483647 << "-2147483648";
    // Written as -2147483647 - 1 because 2147483648 does not fit an int; the plain literal would
    // have a wider type and no longer match the int column.
    QTest::newRow("32-bit wrap down") << "-2147483648" << -1 << -2147483647 - 1 << "2147483647";
}

void TestBattleRules::numberFields() {
    QFETCH(QString, text);
    QFETCH(int, change);
    QTEST(readNumber(text), "value");
    QTEST(changedNumber(text, change), "changed");
    QCOMPARE(numberText(-7), QStringLiteral("-7"));
}

void TestBattleRules::battleEndTexts() {
    QCOMPARE(winMessage(3), QStringLiteral("イルイルを倒した!おめでとう!3回勝ち抜き"));
    QCOMPARE(lossMessage(), QStringLiteral("イルイルにやられた!残念!"));
    // Both samples fit 3000 plus 1000 per win: 3000 + 8 * 1000 = 11000.
    QCOMPARE(opponentHpAfterWin(1), 4000);
    QCOMPARE(opponentHpAfterWin(8), 11000);
}

void TestBattleRules::programTitleFromFileName_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::newRow("plain") << "/usr/bin/spellduel"
                           << "spellduel";
    // The first letter keeps its case and the rest become lower case, so "SpellDuel" gives
    // "Spellduel" while "spellduel" stays as it is.
    QTest::newRow("upper case") << "/opt/SpellDuel"
                                << "Spellduel";
    QTest::newRow("extension") << "C:/games/SPELLDUEL.EXE"
                               << "Spellduel";
    // The folder goes before the cut, so the dot in "x.y" does not count and the name ends at
    // "spell".
    QTest::newRow("cut at the first dot") << "/x.y/spell.duel.bin"
                                          << "spell";
    QTest::newRow("no folder") << "game"
                               << "game";
}

void TestBattleRules::programTitleFromFileName() {
    QFETCH(QString, path);
    QTEST(programTitle(path), "title");
}

void TestBattleRules::clockSeedsTheGenerator() {
    const auto sequence = [](int clockValue) {
        // The clock is passed in as a function, which lets the test fix the seed.
        ClockSeededRandom random([clockValue] { return clockValue; });
        random.seedFromClock();
        QList<int> draws;
        for (int i = 0; i < 20; ++i)
            draws.append(random.below(1000));
        return draws;
    };
    QCOMPARE(sequence(12345), sequence(12345));
    // Seeds one millisecond apart must already lead to different draws.
    QVERIFY(sequence(12345) != sequence(12346));

    const int now = millisecondsSinceMidnightUtc();
    QVERIFY(now >= 0 && now < 24 * 60 * 60 * 1000);
}

void TestBattleRules::drawsAreUniformBelowTheBound() {
    ClockSeededRandom random([] { return 4242; });
    random.seedFromClock();
    QList<int> counts(12);
    constexpr int draws = 120000;
    for (int i = 0; i < draws; ++i) {
        const int value = random.below(12);
        // Checked before the value is used as an index into the twelve counters.
        QVERIFY(value >= 0 && value < 12);
        ++counts[value];
    }
    // Each value is expected 120000 / 12 = 10000 times. The standard deviation is about 96, so a
    // margin of 500 is wide, and the fixed seed makes the result repeatable.
    for (int count : counts)
        QVERIFY2(qAbs(count - draws / 12) < 500, qPrintable(QString::number(count)));
}

void TestBattleRules::scriptedDrawsRecordTheirBounds() {
    ScriptedRandom random;
    random.push({3, 6});
    // Seeding after the push must leave the queued values in place; it is only counted.
    random.seedFromClock();
    QCOMPARE(random.below(12), 3);
    QCOMPARE(random.below(7), 6);
    QCOMPARE(random.boundsAsked(), QList<int>({12, 7}));
    QCOMPARE(random.seedCount(), 1);
    QCOMPARE(random.remaining(), 0);
}

QTEST_APPLESS_MAIN(TestBattleRules)
#include "test_battlerules.moc"
