/*
 * Computes the circle's next bounds from the current ones alone, keeping no state between ticks.
 */
#include "Finale.h"

namespace {

constexpr int largestDiameter = 230;
constexpr int growth = 10;

} // namespace

FinaleTick finaleTick(const CircleBounds &bounds) {
    // Tests for equality, so the height must land on 230 exactly: from 10 it does after 22 ticks,
    // and the 23rd stops.
    FinaleTick tick{bounds.height == largestDiameter, bounds};
    if (tick.stops)
        tick.bounds = {bounds.left + bounds.width / 2, bounds.top + bounds.height / 2, 0, 0};
    tick.bounds.height += growth;
    tick.bounds.width += growth;
    tick.bounds.top -= growth / 2;
    tick.bounds.left -= growth / 2;
    return tick;
}
