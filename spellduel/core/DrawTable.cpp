/*
 * Uses a drawn value as an index into the basic spell names, which are fetched once.
 */
#include "DrawTable.h"

#include "SpellCatalogue.h"

QString drawnSpell(int value) {
    static const QStringList names = spellNames(SlotGroup::Basic);
    Q_ASSERT(value >= 0 && value < names.size());
    return names.at(value);
}
