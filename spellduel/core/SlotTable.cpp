#include "SlotTable.h"

const QList<SlotRule> &slotsInCastOrder() {
    static const QList<SlotRule> rules = {
        {QStringLiteral("waza1"), SlotGroup::Basic, {QStringLiteral("waza1")}},
        {QStringLiteral("waza2"), SlotGroup::Basic, {QStringLiteral("waza2")}},
        {QStringLiteral("waza3"), SlotGroup::Basic, {QStringLiteral("waza3")}},
        {QStringLiteral("waza4"), SlotGroup::Basic, {QStringLiteral("waza4")}},
        {QStringLiteral("waza5"), SlotGroup::Basic, {QStringLiteral("waza5")}},
        {QStringLiteral("ra1"),
         SlotGroup::Pair,
         {QStringLiteral("waza1"), QStringLiteral("waza2")}},
        {QStringLiteral("ra2"),
         SlotGroup::Pair,
         {QStringLiteral("waza2"), QStringLiteral("waza3")}},
        {QStringLiteral("ra3"),
         SlotGroup::Pair,
         {QStringLiteral("waza3"), QStringLiteral("waza4")}},
        {QStringLiteral("ra4"),
         SlotGroup::Pair,
         {QStringLiteral("waza4"), QStringLiteral("waza5")}},
        {QStringLiteral("ga1"),
         SlotGroup::Triple,
         {QStringLiteral("waza1"), QStringLiteral("waza2"), QStringLiteral("waza3")}},
        {QStringLiteral("ga2"),
         SlotGroup::Triple,
         {QStringLiteral("waza2"), QStringLiteral("waza3"), QStringLiteral("waza4")}},
        {QStringLiteral("ga3"),
         SlotGroup::Triple,
         {QStringLiteral("waza3"), QStringLiteral("waza4"), QStringLiteral("waza5")}},
        {QStringLiteral("theend1"), SlotGroup::Final, basicSlotNames()},
    };
    return rules;
}

QStringList basicSlotNames() {
    return {QStringLiteral("waza1"), QStringLiteral("waza2"), QStringLiteral("waza3"),
            QStringLiteral("waza4"), QStringLiteral("waza5")};
}

QStringList fusedSlotNames() {
    return {QStringLiteral("ra1"), QStringLiteral("ra2"),    QStringLiteral("ra3"),
            QStringLiteral("ra4"), QStringLiteral("ga1"),    QStringLiteral("ga2"),
            QStringLiteral("ga3"), QStringLiteral("theend1")};
}
