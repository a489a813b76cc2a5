/*
 * Draws uniform numbers from a Mersenne Twister seeded by the clock it was given.
 */
#include "ClockSeededRandom.h"

#include <QDateTime>

int millisecondsSinceMidnightUtc() {
    return QDateTime::currentDateTimeUtc().time().msecsSinceStartOfDay();
}

ClockSeededRandom::ClockSeededRandom(Clock clock)
    : clock(std::move(clock)) {}

void ClockSeededRandom::seedFromClock() {
    engine.seed(std::mt19937::result_type(clock()));
}

int ClockSeededRandom::below(int bound) {
    // Both ends are inclusive, hence bound - 1; bound must be at least 1.
    return std::uniform_int_distribution<int>(0, bound - 1)(engine);
}
