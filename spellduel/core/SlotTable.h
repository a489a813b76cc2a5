#pragma once

#include "SpellCatalogue.h"

#include <QList>
#include <QString>
#include <QStringList>

struct SlotRule {
    QString name;
    SlotGroup group;
    QStringList coveredBasicSlots; // emptied when this slot is cast
};

// The thirteen slots in the order a turn tests them.
const QList<SlotRule> &slotsInCastOrder();

QStringList basicSlotNames();
QStringList fusedSlotNames();
