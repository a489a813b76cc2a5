#pragma once

class QScreen;
class QWidget;

namespace FrameCentring {
// Moves a window that is about to be shown so that its frame, as the window manager or the
// system will draw it, is centred on the screen. Qt places a window by a guessed title-bar
// height, or by the client area alone.
void centreOn(QWidget &window, const QScreen &screen);
} // namespace FrameCentring
