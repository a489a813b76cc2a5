#pragma once

class QApplication;

// What the application needs before the battle window is created: the stand-in fonts for
// the window's face, the tooltip timing and how screen readers see the window.
void prepareApplication(QApplication &application);
