#include "SpellCatalogue.h"

#include <QList>

namespace {

struct CatalogueEntry {
    SlotGroup group;
    Spell spell;
};

Spell damage(const char *name, int amount, const char *exclamation = "！") {
    const QString spellName = QString::fromUtf8(name);
    return {spellName,
            HpTarget::Opponent,
            -amount,
            QStringLiteral("お前の") + spellName + QStringLiteral("！"),
            QStringLiteral("イルイルに%1ダメージ").arg(amount) + QString::fromUtf8(exclamation),
            false};
}

Spell repair(const char *name, int amount) {
    const QString spellName = QString::fromUtf8(name);
    return {spellName,
            HpTarget::Player,
            amount,
            QStringLiteral("お前の") + spellName + QStringLiteral("！"),
            QStringLiteral("お前に%1リペア！").arg(amount),
            false};
}

Spell finale(const char *name) {
    Spell spell = damage(name, 10000);
    spell.startsFinale = true;
    return spell;
}

// The blank spell has a name but no entry: it casts nothing.
const QList<CatalogueEntry> &catalogue() {
    static const QList<CatalogueEntry> entries = {
        {SlotGroup::Basic, damage("ファヤ", 200)},
        {SlotGroup::Basic, damage("サダー", 200)},
        {SlotGroup::Basic, damage("フリズ", 200)},
        {SlotGroup::Basic, repair("リペル", 500)},
        {SlotGroup::Basic, damage("ウォタ", 250)},
        {SlotGroup::Basic, damage("エアル", 250)},
        {SlotGroup::Pair, damage("ファヤラ", 700)},
        {SlotGroup::Pair, damage("サダラ", 700)},
        {SlotGroup::Pair, damage("フリズラ", 700)},
        {SlotGroup::Pair, repair("リペルラ", 900)},
        {SlotGroup::Pair, damage("ウォタラ", 900, "！！")},
        {SlotGroup::Pair, damage("エアルラ", 900, "！！")},
        {SlotGroup::Pair, damage("グラビ", 500, "！！")},
        {SlotGroup::Pair, damage("ホーリ", 600, "！！")},
        {SlotGroup::Pair, damage("ポイズ", 800, "！！")},
        {SlotGroup::Triple, damage("ファヤガ", 2000)},
        {SlotGroup::Triple, damage("サダガ", 2000)},
        {SlotGroup::Triple, damage("フリズガ", 2000)},
        {SlotGroup::Triple, damage("ウォタガ", 2500)},
        {SlotGroup::Triple, damage("エアルガ", 2500)},
        {SlotGroup::Triple, repair("リペルガ", 2000)},
        {SlotGroup::Triple, damage("エレメンタルアタック", 3000)},
        {SlotGroup::Final, finale("アルティマ")},
        {SlotGroup::Final, finale("ヲメガ")},
    };
    return entries;
}

} // namespace

std::optional<Spell> findSpell(SlotGroup group, const QString &caption) {
    for (const CatalogueEntry &entry : catalogue()) {
        if (entry.group == group && entry.spell.name == caption)
            return entry.spell;
    }
    return std::nullopt;
}

QStringList spellNames(SlotGroup group) {
    QStringList names;
    for (const CatalogueEntry &entry : catalogue()) {
        if (entry.group == group)
            names.append(entry.spell.name);
    }
    if (group == SlotGroup::Basic)
        names.insert(4, blankSpellName());
    return names;
}

const Spell &plainAttack() {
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

QString blankSpellName() {
    return QStringLiteral("ハズレ");
}
