/*
 * A random source whose clock can be replaced, so that a fixed clock gives repeatable draws.
 */
#pragma once

#include "RandomSource.h"

#include <functional>
#include <random>

int millisecondsSinceMidnightUtc();

class ClockSeededRandom : public RandomSource {
public:
    using Clock = std::function<int()>;

    explicit ClockSeededRandom(Clock clock = millisecondsSinceMidnightUtc);

    void seedFromClock() override;
    int below(int bound) override;

private:
    Clock clock;
    /* Has the engine's default seed until seedFromClock() is called. */
    std::mt19937 engine;
};
