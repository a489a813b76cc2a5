#include "OpponentMove.h"

#include <array>

namespace {

OpponentMove spell(const char *name, HpTarget target, int change) {
    const QString line2 = target == HpTarget::Player
                              ? QStringLiteral("お前に%1ダメージ！").arg(-change)
                              : QStringLiteral("イルイルに%1リペア！").arg(change);
    return {QStringLiteral("イルイルの") + QString::fromUtf8(name) + QStringLiteral("！"), line2,
            target, change};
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
        spell("ファヤ", HpTarget::Player, -300),
        spell("サダー", HpTarget::Player, -300),
        spell("フリズ", HpTarget::Player, -300),
        spell("リペル", HpTarget::Opponent, 300),
        spell("ファヤラ", HpTarget::Player, -1000),
        spell("サダラ", HpTarget::Player, -1000),
        spell("フリズラ", HpTarget::Player, -1000),
    };
    return table;
}

bool isStrongSpell(int roll) {
    return roll >= 9;
}

} // namespace

OpponentMove opponentMove(int roll, qint32 opponentHp) {
    Q_ASSERT(roll >= 0 && roll < opponentRollBound);
    if (isStrongSpell(roll) && opponentHp > opponentStrongSpellThreshold)
        return {QStringLiteral("イルイルは何もしなかった！"), QString(), HpTarget::Opponent, 0};
    return moveTable()[roll];
}
