#pragma once

#include <QString>
#include <QtGlobal>

inline constexpr qint32 startingHp = 3000;

// A side whose HP is below this has lost the battle.
inline constexpr qint32 lowestLivingHp = 1;

QString winMessage(qint32 newStreak);
QString lossMessage();

// Each won battle in a row makes the next opponent 1000 HP stronger.
qint32 opponentHpAfterWin(qint32 newStreak);
