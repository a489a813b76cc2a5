#pragma once

#include <QMargins>

class QWidget;

// What the editor asks of an X11 window manager about its windows, through the connection of
// Qt's xcb platform. Only for windows of that platform.
namespace X11Window {
// The frame extents the window manager will give the window once it is mapped, asked of it
// before mapping; none where no window manager that answers runs.
QMargins expectedFrameExtents(QWidget &window);
} // namespace X11Window
