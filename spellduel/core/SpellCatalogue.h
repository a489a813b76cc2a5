#pragma once

#include <optional>
#include <QString>
#include <QStringList>

// The tier of a spell is also the group of slots it can stand in.
enum class SlotGroup { Basic, Pair, Triple, Final };

enum class HpTarget { Player, Opponent };

struct Spell {
    QString name;
    HpTarget target;
    int hpChange; // negative for damage, positive for repair
    QString firstLine;
    QString secondLine;
    bool startsFinale;
};

// Exact, whole-string lookup among the names of one group only; the blank spell,
// an empty caption and names of other tiers find nothing.
std::optional<Spell> findSpell(SlotGroup group, const QString &caption);

// Names of one tier in catalogue order (for the basic tier: the order drawing numbers them).
QStringList spellNames(SlotGroup group);

const Spell &plainAttack();
QString idleLine();
