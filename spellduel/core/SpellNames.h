/*
 * Holds the spell names as shared constants, grouped by tier: basic, pair, triple and final. They
 * are also the captions by which a slot's spell is looked up, so a changed name changes what the
 * lookup matches.
 */
#pragma once

#include <QString>

// Every spell's name, written once: the catalogue, drawing, the fusion rules and the opponent's
// messages all take them from here.
namespace Spells {

inline const QString fire = QStringLiteral("ファヤ");
inline const QString thunder = QStringLiteral("サダー");
inline const QString ice = QStringLiteral("フリズ");
inline const QString repair = QStringLiteral("リペル");
// Drawn like the others; casts nothing.
inline const QString blank = QStringLiteral("ハズレ");
inline const QString water = QStringLiteral("ウォタ");
inline const QString air = QStringLiteral("エアル");

// Fused names can't be made by adding a suffix: サダー becomes サダラ, and グラビ, ホーリ and ポイズ contain no
// basic name.
inline const QString firePair = QStringLiteral("ファヤラ");
inline const QString thunderPair = QStringLiteral("サダラ");
inline const QString icePair = QStringLiteral("フリズラ");
inline const QString repairPair = QStringLiteral("リペルラ");
inline const QString waterPair = QStringLiteral("ウォタラ");
inline const QString airPair = QStringLiteral("エアルラ");
inline const QString gravity = QStringLiteral("グラビ");
inline const QString holy = QStringLiteral("ホーリ");
inline const QString poison = QStringLiteral("ポイズ");

// ファヤ begins both ファヤラ and ファヤガ, so comparing only the start of a caption would confuse the tiers.
inline const QString fireTriple = QStringLiteral("ファヤガ");
inline const QString thunderTriple = QStringLiteral("サダガ");
inline const QString iceTriple = QStringLiteral("フリズガ");
inline const QString repairTriple = QStringLiteral("リペルガ");
inline const QString waterTriple = QStringLiteral("ウォタガ");
inline const QString airTriple = QStringLiteral("エアルガ");
inline const QString elementalAttack = QStringLiteral("エレメンタルアタック");

inline const QString ultima = QStringLiteral("アルティマ");
inline const QString omega = QStringLiteral("ヲメガ");

} // namespace Spells
