/*
 * Turns a roll into the opponent's move by indexing a table that is built once. Rolls 0 to 4 are
 * the plain attack, 5 to 7 the single attack spells, 8 a repair and 9 to 11 the pair spells, which
 * the opponent's HP can turn into an idle move.
 */
#include "OpponentMove.h"

#include "SpellNames.h"

#include <array>

namespace {

// The change is signed: -300 against the player is worded as 300 damage, while 300 for the
// opponent is printed as it is.
OpponentMove spell(const QString &name, HpTarget target, int change) {
    const QString line2 = target == HpTarget::Player
                              ? QStringLiteral("お前に%1ダメージ！").arg(-change)
                              : QStringLiteral("イルイルに%1リペア！").arg(change);
    return {QStringLiteral("イルイルの") + name + QStringLiteral("！"), line2, target, change};
}

const std::array<OpponentMove, opponentRollBound> &moveTable() {
    static const OpponentMove attack{QStringLiteral("イルイルの攻撃！"),
                                     QStringLiteral("お前に400ダメージ！"), HpTarget::Player, -400};
    static const std::array<OpponentMove, opponentRollBound> table = {
        attack,
        attack,
        attack,
        attack,
        attack,
        spell(Spells::fire, HpTarget::Player, -300),
        spell(Spells::thunder, HpTarget::Player, -300),
        spell(Spells::ice, HpTarget::Player, -300),
        spell(Spells::repair, HpTarget::Opponent, 300),
        spell(Spells::firePair, HpTarget::Player, -1000),
        spell(Spells::thunderPair, HpTarget::Player, -1000),
        spell(Spells::icePair, HpTarget::Player, -1000),
    };
    return table;
}

bool isStrongSpell(int roll) {
    return roll >= 9;
}

} // namespace

OpponentMove opponentMove(int roll, qint32 opponentHp) {
    Q_ASSERT(roll >= 0 && roll < opponentRollBound);
    // At 2001 HP a roll of 9 does nothing; at 2000 it casts the spell.
    if (isStrongSpell(roll) && opponentHp > opponentStrongSpellThreshold)
        return {QStringLiteral("イルイルは何もしなかった！"), QString(), HpTarget::Opponent, 0};
    return moveTable()[roll];
}
