#include "Fusion.h"

#include <algorithm>

namespace {

using Kind = FusionCondition::Kind;

const QString fire = QStringLiteral("ファヤ");
const QString thunder = QStringLiteral("サダー");
const QString ice = QStringLiteral("フリズ");
const QString repair = QStringLiteral("リペル");
const QString blank = QStringLiteral("ハズレ");
const QString water = QStringLiteral("ウォタ");
const QString air = QStringLiteral("エアル");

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
    return anyOf({QStringList(count, name)});
}

FusionRule captionOnly(const QString &input, const QString &result, int count) {
    return {allAre(input, count), {caption(result)}};
}

bool fusionConditionHolds(const FusionCondition &condition, const QStringList &inputs) {
    switch (condition.kind) {
    case Kind::AnyOf:
        return std::ranges::find(condition.sequences, inputs) != condition.sequences.end();
    case Kind::AllEqual:
        return !inputs.isEmpty() && !condition.excluded.contains(inputs.front()) &&
               std::ranges::all_of(inputs,
                                   [&](const QString &input) { return input == inputs.front(); });
    }
    return false;
}

} // namespace

const FusionRules &pairFusionRules() {
    static const FusionRules rules{
        {allEqualExcept({QString(), blank}), {show}},
        captionOnly(fire, QStringLiteral("ファヤラ"), 2),
        captionOnly(thunder, QStringLiteral("サダラ"), 2),
        captionOnly(ice, QStringLiteral("フリズラ"), 2),
        captionOnly(repair, QStringLiteral("リペルラ"), 2),
        captionOnly(water, QStringLiteral("ウォタラ"), 2),
        captionOnly(air, QStringLiteral("エアルラ"), 2),
        {anyOf({{water, air}}), {caption(QStringLiteral("ポイズ")), show}},
        {anyOf({{repair, fire}, {repair, thunder}, {repair, ice}}),
         {caption(QStringLiteral("ホーリ")), show}},
        {anyOf({{fire, thunder},
                {fire, ice},
                {thunder, ice},
                {thunder, fire},
                {ice, fire},
                {ice, thunder}}),
         {caption(QStringLiteral("グラビ")), show}},
    };
    return rules;
}

const FusionRules &tripleFusionRules() {
    // Three equal spells: the slot is shown first, then the spell decides its caption; three
    // blank spells hide it again.
    static const FusionRules rules{
        {anyOf({{fire, thunder, ice}}), {caption(QStringLiteral("エレメンタルアタック")), show}},
        {allEqualExcept({QString()}), {show}},
        captionOnly(fire, QStringLiteral("ファヤガ"), 3),
        captionOnly(thunder, QStringLiteral("サダガ"), 3),
        captionOnly(ice, QStringLiteral("フリズガ"), 3),
        captionOnly(repair, QStringLiteral("リペルガ"), 3),
        captionOnly(water, QStringLiteral("ウォタガ"), 3),
        captionOnly(air, QStringLiteral("エアルガ"), 3),
        {allAre(blank, 3), {hide}},
    };
    return rules;
}

const FusionRules &finalFusionRules() {
    static const FusionRules rules{
        {anyOf({{fire, thunder, ice, water, air}}), {caption(QStringLiteral("アルティマ")), show}},
        {allAre(blank, 5), {caption(QStringLiteral("ヲメガ")), show}},
    };
    return rules;
}

void applyFusionRules(const FusionRules &rules, const QStringList &inputs, FusionSlot &slot) {
    for (const FusionRule &rule : rules) {
        if (!fusionConditionHolds(rule.condition, inputs))
            continue;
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
