#pragma once

#include <QString>

// Every press of the draw button takes one value per basic slot, each below this bound.
inline constexpr int drawBound = 7;
inline constexpr int drawsPerPress = 5;

// The basic spell a drawn value in 0..6 names.
QString drawnSpell(int value);
