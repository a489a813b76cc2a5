/*
 * Holds the slot layout as data: which button fuses which basic slots into which slot, and in what
 * order slots are cast. The button lookup, the cast order and the lists of fused slot names are
 * all derived from fusionSites(), so a site added there reaches all three. The site and cast
 * tables are built on first use and shared afterwards.
 */
#include "SlotTable.h"

#include <algorithm>

// Pairs and triples slide along waza1 to waza5, giving four pairs and three triples. The order of
// the entries matters, since slotsInCastOrder() and fusedSlotNames() keep it.
const QList<FusionSite> &fusionSites() {
    static const QList<FusionSite> sites = {
        {QStringLiteral("gattai1"),
         {QStringLiteral("waza1"), QStringLiteral("waza2")},
         QStringLiteral("ra1"),
         SlotGroup::Pair},
        {QStringLiteral("gattai2"),
         {QStringLiteral("waza2"), QStringLiteral("waza3")},
         QStringLiteral("ra2"),
         SlotGroup::Pair},
        {QStringLiteral("gattai3"),
         {QStringLiteral("waza3"), QStringLiteral("waza4")},
         QStringLiteral("ra3"),
         SlotGroup::Pair},
        {QStringLiteral("gattai4"),
         {QStringLiteral("waza4"), QStringLiteral("waza5")},
         QStringLiteral("ra4"),
         SlotGroup::Pair},
        {QStringLiteral("gattai5"),
         {QStringLiteral("waza1"), QStringLiteral("waza2"), QStringLiteral("waza3")},
         QStringLiteral("ga1"),
         SlotGroup::Triple},
        {QStringLiteral("gattai6"),
         {QStringLiteral("waza2"), QStringLiteral("waza3"), QStringLiteral("waza4")},
         QStringLiteral("ga2"),
         SlotGroup::Triple},
        {QStringLiteral("gattai7"),
         {QStringLiteral("waza3"), QStringLiteral("waza4"), QStringLiteral("waza5")},
         QStringLiteral("ga3"),
         SlotGroup::Triple},
        {QStringLiteral("theend"), basicSlotNames(), QStringLiteral("theend1"), SlotGroup::Final},
    };
    return sites;
}

// Searches by the button's object name, which must be in the table because the result is
// dereferenced.
const FusionSite &fusionSite(const QString &button) {
    const auto site = std::ranges::find(fusionSites(), button, &FusionSite::button);
    Q_ASSERT(site != fusionSites().end());
    return *site;
}

// Basic slots come first, each covering only itself, then the fused slots with their inputs: ra1
// covers waza1 and waza2, so casting it uses up both.
const QList<SlotRule> &slotsInCastOrder() {
    static const QList<SlotRule> rules = [] {
        QList<SlotRule> basicThenFused;
        for (const QString &name : basicSlotNames())
            basicThenFused.append({name, SlotGroup::Basic, {name}});
        for (const FusionSite &site : fusionSites())
            basicThenFused.append({site.slot, site.group, site.inputs});
        return basicThenFused;
    }();
    return rules;
}

QStringList basicSlotNames() {
    return {QStringLiteral("waza1"), QStringLiteral("waza2"), QStringLiteral("waza3"),
            QStringLiteral("waza4"), QStringLiteral("waza5")};
}

// Pair gives ra1 to ra4, Triple ga1 to ga3 and Final theend1; Basic gives an empty list, as no
// site has that group.
QStringList fusedSlotNames(SlotGroup group) {
    QStringList names;
    for (const FusionSite &site : fusionSites()) {
        if (site.group == group)
            names.append(site.slot);
    }
    return names;
}
