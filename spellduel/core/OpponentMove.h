#pragma once

#include "SpellCatalogue.h"

#include <QString>
#include <QtGlobal>

struct OpponentMove {
    QString firstLine;
    QString secondLine;
    HpTarget target;
    int hpChange;
};

// The opponent rolls once per turn, uniformly below this bound.
inline constexpr int opponentRollBound = 12;

// The opponent's strong spells (rolls 9 to 11) only come once its HP is down to this.
inline constexpr qint32 opponentStrongSpellThreshold = 2000;

// The move for a roll in 0..11, given the opponent's HP at the start of the turn.
OpponentMove opponentMove(int roll, qint32 opponentHp);
