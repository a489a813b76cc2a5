#pragma once

#include <QMargins>
#include <QString>

class QWidget;

// What a program tells an X11 window manager about its windows and asks of it, through the
// connection of Qt's xcb platform. Only for windows of that platform.
namespace X11Window {
// The name a taskbar or icon shows for the window, in both its ICCCM and its EWMH property.
void setIconName(QWidget &window, const QString &name);
// The frame extents the window manager will give the window once it is mapped, asked of it
// before mapping; none where no window manager that answers runs.
QMargins expectedFrameExtents(QWidget &window);
} // namespace X11Window
