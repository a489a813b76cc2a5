/*
 * Builds the end-of-battle messages and the next opponent's HP.
 */
#include "BattleEnd.h"

QString winMessage(qint32 newStreak) {
    return QStringLiteral("イルイルを倒した!おめでとう!%1回勝ち抜き").arg(newStreak);
}

QString lossMessage() {
    return QStringLiteral("イルイルにやられた!残念!");
}

qint32 opponentHpAfterWin(qint32 newStreak) {
    // Unsigned arithmetic wraps instead of overflowing; a streak of 2 gives 2 * 1000 + 3000 =
    // 5000.
    return qint32(quint32(newStreak) * 1000u + quint32(startingHp));
}
