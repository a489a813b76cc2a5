#pragma once

class QWidget;

namespace FrameCentring {
// Moves a window that is about to be shown so that its frame, as the window manager or the
// system will draw it, is centred on its screen. Qt places a window without a parent by a
// guessed title-bar height.
void centreOnScreen(QWidget &window);
} // namespace FrameCentring
