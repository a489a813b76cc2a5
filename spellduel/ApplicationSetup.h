#pragma once

class QApplication;

// What the game sets up around its window at start, shared by the program and its tests.
namespace ApplicationSetup {
// What the application needs before the battle window is created: the stand-in fonts for
// the window's face, the tooltip timing and how screen readers see the window.
void prepare(QApplication &application);
} // namespace ApplicationSetup
