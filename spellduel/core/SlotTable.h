#pragma once

#include "SpellCatalogue.h"

#include <QList>
#include <QString>
#include <QStringList>

// A fusion button and the fused slot it writes: the neighbouring basic slots it fuses, which a
// cast of the slot also uses up, and the slot's group, whose fusion rules the button applies.
struct FusionSite {
    QString button;
    QStringList inputs;
    QString slot;
    SlotGroup group;
};

// The eight fusion sites: the pair slots, the triple slots, then the final slot.
const QList<FusionSite> &fusionSites();
const FusionSite &fusionSite(const QString &button);

struct SlotRule {
    QString name;
    SlotGroup group;
    QStringList coveredBasicSlots; // emptied when this slot is cast
};

// The thirteen slots in the order a turn tests them.
const QList<SlotRule> &slotsInCastOrder();

QStringList basicSlotNames();
// The fused slots of one group, in the order of the fusion sites.
QStringList fusedSlotNames(SlotGroup group);
