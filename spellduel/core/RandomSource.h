#pragma once

// The game's one random generator.
class RandomSource {
public:
    virtual ~RandomSource() = default;

    // Seeds from the clock; the game does this once, when its window is created.
    virtual void seedFromClock() = 0;

    // A whole number in 0..bound-1, each equally likely.
    virtual int below(int bound) = 0;
};
