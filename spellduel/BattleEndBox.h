#pragma once

#include <QString>

// The modal box that announces the end of a battle: the program title as its title,
// no icon, the text, and one button "OK"; centred on the screen.
void showBattleEndBox(const QString &text);
