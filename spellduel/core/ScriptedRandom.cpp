/*
 * Replays pushed values in the order they were pushed, and aborts through qFatal() when none is
 * left or the next one does not fit the bound asked for.
 */
#include "ScriptedRandom.h"

#include <QtGlobal>

void ScriptedRandom::push(std::initializer_list<int> newValues) {
    values.append(QList<int>(newValues));
}

void ScriptedRandom::seedFromClock() {
    ++seeds;
}

int ScriptedRandom::below(int bound) {
    if (values.isEmpty())
        qFatal("ScriptedRandom: no scripted draw left (bound %d)", bound);
    const int value = values.takeFirst();
    if (value < 0 || value >= bound)
        qFatal("ScriptedRandom: scripted draw %d is not below %d", value, bound);
    // Reached only by draws that passed both checks, so failed ones are not recorded.
    bounds.append(bound);
    return value;
}
