#pragma once

#include "SpellCatalogue.h"

#include <QString>
#include <QStringList>
#include <vector>

// The only things a fusion may do to the slot it writes. There is deliberately no way to read
// the slot back: a fusion's result depends on its inputs alone.
class FusionSlot {
public:
    virtual void setCaption(const QString &caption) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;

protected:
    ~FusionSlot() = default;
};

// When a rule fires, judged on the captions of its inputs, top to bottom.
struct FusionCondition {
    enum class Kind {
        AnyOf,    // the inputs are exactly one of `sequences`
        AllEqual, // every input equals the first, and the first is none of `excluded`
    };
    Kind kind;
    std::vector<QStringList> sequences;
    QStringList excluded;
};

struct FusionStep {
    enum class Kind { SetCaption, Show, Hide };
    Kind kind;
    QString caption; // for SetCaption only
};

struct FusionRule {
    FusionCondition condition;
    std::vector<FusionStep> steps;
};

using FusionRules = std::vector<FusionRule>;

// Two neighbouring basic slots into a pair slot.
const FusionRules &pairFusionRules();
// Three neighbouring basic slots into a triple slot.
const FusionRules &tripleFusionRules();
// All five basic slots into the final slot.
const FusionRules &finalFusionRules();
// The rules that write a slot of this group; basic slots are never fused into.
const FusionRules &fusionRules(SlotGroup group);

// Every rule is applied, in order, with no early exit: later rules see nothing of what earlier
// ones did, and a slot may be shown and hidden again within one fusion.
void applyFusionRules(const FusionRules &rules, const QStringList &inputs, FusionSlot &slot);
