/*
 * Keeps the rules and battle messages of the spells in one table, built on the first call to
 * catalogue() and unchanged after that. The small builders turn a name and a positive amount into
 * a Spell whose sign, target and texts agree, and entry() files it under its group. findSpell()
 * and spellNames() both scan this table, so what can be cast and what is listed come from the same
 * rows. The plain attack and the idle line stand outside it.
 */
#include "SpellCatalogue.h"

#include "SpellNames.h"

#include <QList>

namespace {

// The name is held beside the effect, not only inside it, so that the blank spell can be listed
// although it has no Spell.
struct CatalogueEntry {
    SlotGroup group;
    QString name;
    std::optional<Spell> effect; // none for the blank spell
};

// The amount is passed as a positive number and negated here: 200 gives an hpChange of -200 and a
// second line that reads 200.
Spell damage(const QString &spellName, int amount, const char *exclamation = "！") {
    return {spellName,
            HpTarget::Opponent,
            -amount,
            QStringLiteral("お前の") + spellName + QStringLiteral("！"),
            QStringLiteral("イルイルに%1ダメージ").arg(amount) + QString::fromUtf8(exclamation),
            false};
}

Spell repair(const QString &spellName, int amount) {
    return {spellName,
            HpTarget::Player,
            amount,
            QStringLiteral("お前の") + spellName + QStringLiteral("！"),
            QStringLiteral("お前に%1リペア！").arg(amount),
            false};
}

// 10000 goes through damage() like other amounts; only the flag sets these spells apart.
Spell finale(const QString &name) {
    Spell spell = damage(name, 10000);
    spell.startsFinale = true;
    return spell;
}

CatalogueEntry entry(SlotGroup group, const Spell &spell) {
    return {group, spell.name, spell};
}

// In the order of the name lists; the basic spells in the order drawing numbers them.
const QList<CatalogueEntry> &catalogue() {
    // Order matters for the basic rows: their positions count from 0, so 0 is ファヤ, 4 is ハズレ and 6
    // is エアル.
    static const QList<CatalogueEntry> entries = {
        entry(SlotGroup::Basic, damage(Spells::fire, 200)),
        entry(SlotGroup::Basic, damage(Spells::thunder, 200)),
        entry(SlotGroup::Basic, damage(Spells::ice, 200)),
        entry(SlotGroup::Basic, repair(Spells::repair, 500)),
        {SlotGroup::Basic, Spells::blank, std::nullopt},
        entry(SlotGroup::Basic, damage(Spells::water, 250)),
        entry(SlotGroup::Basic, damage(Spells::air, 250)),
        entry(SlotGroup::Pair, damage(Spells::firePair, 700)),
        entry(SlotGroup::Pair, damage(Spells::thunderPair, 700)),
        entry(SlotGroup::Pair, damage(Spells::icePair, 700)),
        entry(SlotGroup::Pair, repair(Spells::repairPair, 900)),
        entry(SlotGroup::Pair, damage(Spells::waterPair, 900, "！！")),
        entry(SlotGroup::Pair, damage(Spells::airPair, 900, "！！")),
        entry(SlotGroup::Pair, damage(Spells::gravity, 500, "！！")),
        entry(SlotGroup::Pair, damage(Spells::holy, 600, "！！")),
        entry(SlotGroup::Pair, damage(Spells::poison, 800, "！！")),
        entry(SlotGroup::Triple, damage(Spells::fireTriple, 2000)),
        entry(SlotGroup::Triple, damage(Spells::thunderTriple, 2000)),
        entry(SlotGroup::Triple, damage(Spells::iceTriple, 2000)),
        entry(SlotGroup::Triple, damage(Spells::waterTriple, 2500)),
        entry(SlotGroup::Triple, damage(Spells::airTriple, 2500)),
        entry(SlotGroup::Triple, repair(Spells::repairTriple, 2000)),
        entry(SlotGroup::Triple, damage(Spells::elementalAttack, 3000)),
        entry(SlotGroup::Final, finale(Spells::ultima)),
        entry(SlotGroup::Final, finale(Spells::omega)),
    };
    return entries;
}

} // namespace

std::optional<Spell> findSpell(SlotGroup group, const QString &caption) {
    for (const CatalogueEntry &entry : catalogue()) {
        // The blank spell does match here, but its effect is empty, so the caller gets the same
        // answer as for an unknown name.
        if (entry.group == group && entry.name == caption)
            return entry.effect;
    }
    return std::nullopt;
}

QStringList spellNames(SlotGroup group) {
    QStringList names;
    for (const CatalogueEntry &entry : catalogue()) {
        if (entry.group == group)
            names.append(entry.name);
    }
    return names;
}

const Spell &plainAttack() {
    // The amount stands twice, in hpChange and in the text, and both must change together.
    static const Spell attack{QString(),
                              HpTarget::Opponent,
                              -300,
                              QStringLiteral("お前の攻撃！"),
                              QStringLiteral("イルイルに300ダメージ！"),
                              false};
    return attack;
}

QString idleLine() {
    return QStringLiteral("お前は何もしなかった！");
}
