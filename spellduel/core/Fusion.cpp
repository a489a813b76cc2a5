/*
 * Decides what a fusion does to the slot it writes, with tables of rules in place of branching
 * code. fusionRules() picks the table for a slot group; applyFusionRules() walks it, tests each
 * rule against the input captions and passes the steps of those that hold to the FusionSlot.
 * Captions are compared as exact strings in slot order, so a mixed fusion works only in the orders
 * its table lists.
 */
#include "Fusion.h"

#include "SpellNames.h"

#include <algorithm>

namespace {

using Kind = FusionCondition::Kind;
using namespace Spells;

FusionStep caption(const QString &name) {
    return {FusionStep::Kind::SetCaption, name};
}
const FusionStep show{FusionStep::Kind::Show, {}};
const FusionStep hide{FusionStep::Kind::Hide, {}};

FusionCondition anyOf(std::vector<QStringList> sequences) {
    return {Kind::AnyOf, std::move(sequences), {}};
}
FusionCondition allEqualExcept(QStringList excluded) {
    return {Kind::AllEqual, {}, std::move(excluded)};
}
FusionCondition allAre(const QString &name, int count) {
    // For example, allAre(fire, 2) accepts the single sequence {fire, fire}.
    return anyOf({QStringList(count, name)});
}

// Sets the caption without showing the slot; in the pair and triple tables the AllEqual rule does
// the showing.
FusionRule captionOnly(const QString &input, const QString &result, int count) {
    return {allAre(input, count), {caption(result)}};
}

bool fusionConditionHolds(const FusionCondition &condition, const QStringList &inputs) {
    switch (condition.kind) {
    case Kind::AnyOf:
        return std::ranges::find(condition.sequences, inputs) != condition.sequences.end();
    case Kind::AllEqual:
        // The empty test must come first, because front() needs an element.
        return !inputs.isEmpty() && !condition.excluded.contains(inputs.front()) &&
               std::ranges::all_of(inputs,
                                   [&](const QString &input) { return input == inputs.front(); });
    }
    return false;
}

} // namespace

// Two fire captions meet the AllEqual rule, which shows the slot, and then the captionOnly rule
// for fire, which names it. Water above air gives poison, but air above water matches no rule and
// leaves the slot as it was.
const FusionRules &pairFusionRules() {
    static const FusionRules rules{
        {allEqualExcept({QString(), blank}), {show}},
        captionOnly(fire, firePair, 2),
        captionOnly(thunder, thunderPair, 2),
        captionOnly(ice, icePair, 2),
        captionOnly(repair, repairPair, 2),
        captionOnly(water, waterPair, 2),
        captionOnly(air, airPair, 2),
        {anyOf({{water, air}}), {caption(poison), show}},
        {anyOf({{repair, fire}, {repair, thunder}, {repair, ice}}), {caption(holy), show}},
        {anyOf({{fire, thunder},
                {fire, ice},
                {thunder, ice},
                {thunder, fire},
                {ice, fire},
                {ice, thunder}}),
         {caption(gravity), show}},
    };
    return rules;
}

const FusionRules &tripleFusionRules() {
    // Three equal spells: the slot is shown first, then the spell decides its caption; three
    // blank spells hide it again.
    static const FusionRules rules{
        {anyOf({{fire, thunder, ice}}), {caption(elementalAttack), show}},
        {allEqualExcept({QString()}), {show}},
        captionOnly(fire, fireTriple, 3),
        captionOnly(thunder, thunderTriple, 3),
        captionOnly(ice, iceTriple, 3),
        captionOnly(repair, repairTriple, 3),
        captionOnly(water, waterTriple, 3),
        captionOnly(air, airTriple, 3),
        {allAre(blank, 3), {hide}},
    };
    return rules;
}

// This table has no AllEqual rule, so each of its rules shows the slot itself; five equal spells
// other than blank change nothing.
const FusionRules &finalFusionRules() {
    static const FusionRules rules{
        {anyOf({{fire, thunder, ice, water, air}}), {caption(ultima), show}},
        {allAre(blank, 5), {caption(omega), show}},
    };
    return rules;
}

const FusionRules &fusionRules(SlotGroup group) {
    Q_ASSERT(group != SlotGroup::Basic);
    if (group == SlotGroup::Pair)
        return pairFusionRules();
    if (group == SlotGroup::Triple)
        return tripleFusionRules();
    return finalFusionRules();
}

void applyFusionRules(const FusionRules &rules, const QStringList &inputs, FusionSlot &slot) {
    for (const FusionRule &rule : rules) {
        if (!fusionConditionHolds(rule.condition, inputs))
            continue;
        // Steps run in list order, so a rule with both steps sets the caption before the slot
        // appears.
        for (const FusionStep &step : rule.steps) {
            switch (step.kind) {
            case FusionStep::Kind::SetCaption:
                slot.setCaption(step.caption);
                break;
            case FusionStep::Kind::Show:
                slot.show();
                break;
            case FusionStep::Kind::Hide:
                slot.hide();
                break;
            }
        }
    }
}
