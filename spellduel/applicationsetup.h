#pragma once

class QApplication;

// What the application needs before the battle window is created: the stand-in fonts for
// the window's face and the tooltip timing.
void prepareApplication(QApplication &application);
