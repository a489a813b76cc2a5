#pragma once

#include "RandomSource.h"

#include <QList>

// Hands out a fixed sequence of draws and records what was asked, for tests.
class ScriptedRandom : public RandomSource {
public:
    void push(std::initializer_list<int> values);
    void seedFromClock() override;
    int below(int bound) override;

    int seedCount() const { return seeds; }
    int remaining() const { return int(values.size()); }
    const QList<int> &boundsAsked() const { return bounds; }

private:
    QList<int> values;
    QList<int> bounds;
    int seeds = 0;
};
