/*
 * Checks the spell catalogue's lookups against tables written out by hand: which name casts what
 * in which slot group, which captions cast nothing, and how names, slots and fusion buttons are
 * ordered. Two data-driven tests pass findSpell one row at a time, first names that must yield a
 * complete Spell, then captions that must yield none. The others compare whole lists, because
 * position matters: a drawn value must name the basic spell at the same index. The tests share no
 * state, so each can run alone.
 */
#include "DrawTable.h"
#include "SlotTable.h"
#include "SpellCatalogue.h"

#include <QTest>

// QTest::addColumn needs types known to Qt's meta-type system, so both enums are declared before
// the data functions use them.
Q_DECLARE_METATYPE(SlotGroup)
Q_DECLARE_METATYPE(HpTarget)

class TestSpellCatalogue : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls a slot ending in _data first to fill a table, then runs the slot of the same
    // name once per row.
    void castableSpells_data();
    void castableSpells();
    void namesCastNothingOutsideTheirGroup_data();
    void namesCastNothingOutsideTheirGroup();
    void nameListsByTier();
    void drawTableFollowsBasicOrder();
    void slotsCoverTheirBasicSlots();
};

void TestSpellCatalogue::castableSpells_data() {
    QTest::addColumn<SlotGroup>("group");
    QTest::addColumn<QString>("name");
    QTest::addColumn<HpTarget>("target");
    QTest::addColumn<int>("change");
    QTest::addColumn<QString>("secondLine");
    QTest::addColumn<bool>("finale");

    // The spell name doubles as the row's tag, so a failure names its spell. Damage is a negative
    // change and repair a positive one.
    const auto row = [](SlotGroup group, const char *name, HpTarget target, int change,
                        const char *secondLine, bool finale = false) {
        QTest::newRow(name) << group << QString::fromUtf8(name) << target << change
                            << QString::fromUtf8(secondLine) << finale;
    };
    using enum SlotGroup;
    constexpr HpTarget opponent = HpTarget::Opponent;
    constexpr HpTarget player = HpTarget::Player;
    row(Basic, "ファヤ", opponent, -200, "イルイルに200ダメージ！");
    row(Basic, "サダー", opponent, -200, "イルイルに200ダメージ！");
    row(Basic, "フリズ", opponent, -200, "イルイルに200ダメージ！");
    row(Basic, "リペル", player, 500, "お前に500リペア！");
    row(Basic, "ウォタ", opponent, -250, "イルイルに250ダメージ！");
    row(Basic, "エアル", opponent, -250, "イルイルに250ダメージ！");
    row(Pair, "ファヤラ", opponent, -700, "イルイルに700ダメージ！");
    row(Pair, "サダラ", opponent, -700, "イルイルに700ダメージ！");
    row(Pair, "フリズラ", opponent, -700, "イルイルに700ダメージ！");
    row(Pair, "リペルラ", player, 900, "お前に900リペア！");
    // From here to ポイズ the second line ends in two exclamation marks, elsewhere in one; the
    // comparison is exact, so the difference matters.
    row(Pair, "ウォタラ", opponent, -900, "イルイルに900ダメージ！！");
    row(Pair, "エアルラ", opponent, -900, "イルイルに900ダメージ！！");
    row(Pair, "グラビ", opponent, -500, "イルイルに500ダメージ！！");
    row(Pair, "ホーリ", opponent, -600, "イルイルに600ダメージ！！");
    row(Pair, "ポイズ", opponent, -800, "イルイルに800ダメージ！！");
    row(Triple, "ファヤガ", opponent, -2000, "イルイルに2000ダメージ！");
    row(Triple, "サダガ", opponent, -2000, "イルイルに2000ダメージ！");
    row(Triple, "フリズガ", opponent, -2000, "イルイルに2000ダメージ！");
    row(Triple, "ウォタガ", opponent, -2500, "イルイルに2500ダメージ！");
    row(Triple, "エアルガ", opponent, -2500, "イルイルに2500ダメージ！");
    row(Triple, "リペルガ", player, 2000, "お前に2000リペア！");
    row(Triple, "エレメンタルアタック", opponent, -3000, "イルイルに3000ダメージ！");
    row(Final, "アルティマ", opponent, -10000, "イルイルに10000ダメージ！", true);
    row(Final, "ヲメガ", opponent, -10000, "イルイルに10000ダメージ！", true);
}

void TestSpellCatalogue::castableSpells() {
    QFETCH(SlotGroup, group);
    QFETCH(QString, name);
    const std::optional<Spell> spell = findSpell(group, name);
    // Ends the row when nothing was found, since the lines below dereference the optional.
    QVERIFY(spell);
    QCOMPARE(spell->name, name);
    // QTEST compares with the named column of the current row, which is why these columns are not
    // fetched above.
    QTEST(spell->target, "target");
    QTEST(spell->hpChange, "change");
    QCOMPARE(spell->firstLine, QStringLiteral("お前の") + name + QStringLiteral("！"));
    QTEST(spell->secondLine, "secondLine");
    QTEST(spell->startsFinale, "finale");
}

void TestSpellCatalogue::namesCastNothingOutsideTheirGroup_data() {
    QTest::addColumn<SlotGroup>("group");
    QTest::addColumn<QString>("caption");
    QTest::newRow("blank spell") << SlotGroup::Basic << QStringLiteral("ハズレ");
    QTest::newRow("empty basic") << SlotGroup::Basic << QString();
    QTest::newRow("empty final") << SlotGroup::Final << QString();
    // A name counts only in its own group: ファヤ casts in a basic slot but must find nothing in a
    // pair slot.
    QTest::newRow("basic name in a pair slot") << SlotGroup::Pair << QStringLiteral("ファヤ");
    QTest::newRow("pair name in a basic slot") << SlotGroup::Basic << QStringLiteral("サダラ");
    QTest::newRow("triple name in a final slot") << SlotGroup::Final << QStringLiteral("サダガ");
    QTest::newRow("final name in a triple slot") << SlotGroup::Triple << QStringLiteral("ヲメガ");
    // Matching is exact: neither a trailing space nor the half-width form of the same kana may
    // find ファヤ.
    QTest::newRow("trailing space") << SlotGroup::Basic << QStringLiteral("ファヤ ");
    QTest::newRow("half-width kana") << SlotGroup::Basic << QStringLiteral("ﾌｧﾔ");
    QTest::newRow("attack caption")
        << SlotGroup::Basic << QStringLiteral("攻撃(魔法は全部捨てます)");
}

void TestSpellCatalogue::namesCastNothingOutsideTheirGroup() {
    QFETCH(SlotGroup, group);
    QFETCH(QString, caption);
    QVERIFY(!findSpell(group, caption));
}

void TestSpellCatalogue::nameListsByTier() {
    // ハズレ is listed although it casts nothing, so there are seven basic names but only six
    // castable ones.
    QCOMPARE(spellNames(SlotGroup::Basic),
             QStringList({"ファヤ", "サダー", "フリズ", "リペル", "ハズレ", "ウォタ", "エアル"}));
    QCOMPARE(spellNames(SlotGroup::Pair).size(), 9);
    QCOMPARE(spellNames(SlotGroup::Triple).size(), 7);
    QCOMPARE(spellNames(SlotGroup::Final), QStringList({"アルティマ", "ヲメガ"}));
    QStringList all;
    for (SlotGroup group : {SlotGroup::Basic, SlotGroup::Pair, SlotGroup::Triple, SlotGroup::Final})
        all += spellNames(group);
    // A name repeated within a group or across groups would leave fewer than 25 entries here.
    all.removeDuplicates();
    QCOMPARE(all.size(), 7 + 9 + 7 + 2);
}

void TestSpellCatalogue::drawTableFollowsBasicOrder() {
    const QStringList basic = spellNames(SlotGroup::Basic);
    // The bound is exclusive and must not exceed the seven basic names, or at() would run past the
    // list.
    for (int value = 0; value < drawBound; ++value)
        QCOMPARE(drawnSpell(value), basic.at(value));
    // Fixes the blank spell at value 4 by itself, so reordering both lists together would still be
    // noticed.
    QCOMPARE(drawnSpell(4), QStringLiteral("ハズレ"));
}

void TestSpellCatalogue::slotsCoverTheirBasicSlots() {
    QStringList order;
    QStringList coverage;
    for (const SlotRule &rule : slotsInCastOrder()) {
        order.append(rule.name);
        // Flattens each rule to one string, such as ra2:waza2,waza3, so a single comparison covers
        // both the slot and what it covers.
        coverage.append(rule.name + ':' + rule.coveredBasicSlots.join(','));
    }
    QCOMPARE(order, QStringList({"waza1", "waza2", "waza3", "waza4", "waza5", "ra1", "ra2", "ra3",
                                 "ra4", "ga1", "ga2", "ga3", "theend1"}));
    QCOMPARE(coverage,
             QStringList({"waza1:waza1", "waza2:waza2", "waza3:waza3", "waza4:waza4", "waza5:waza5",
                          "ra1:waza1,waza2", "ra2:waza2,waza3", "ra3:waza3,waza4",
                          "ra4:waza4,waza5", "ga1:waza1,waza2,waza3", "ga2:waza2,waza3,waza4",
                          "ga3:waza3,waza4,waza5", "theend1:waza1,waza2,waza3,waza4,waza5"}));
    QStringList buttons;
    // The button numbers run on from pairs to triples, so gattai5 leads to ga1, not to a fifth
    // pair slot.
    for (const FusionSite &site : fusionSites())
        buttons.append(site.button + ':' + site.slot);
    QCOMPARE(buttons, QStringList({"gattai1:ra1", "gattai2:ra2", "gattai3:ra3", "gattai4:ra4",
                                   "gattai5:ga1", "gattai6:ga2", "gattai7:ga3", "theend:theend1"}));
    QCOMPARE(fusedSlotNames(SlotGroup::Triple), QStringList({"ga1", "ga2", "ga3"}));
}

// No application object is created, so what these tests call has to work without one.
QTEST_APPLESS_MAIN(TestSpellCatalogue)
#include "test_spellcatalogue.moc"
