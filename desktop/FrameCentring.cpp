#include "FrameCentring.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#ifndef Q_OS_WIN
#include "X11Window.h"
#endif

namespace {

QMargins frameMargins(QWidget &window) {
#ifndef Q_OS_WIN
    // An X11 window has no frame until the window manager has mapped it.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return X11Window::expectedFrameExtents(window);
#endif
    // The system draws the frame of a Windows window and knows it once the window exists.
    const QWindow *handle = window.windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

} // namespace

void FrameCentring::centreOn(QWidget &window, const QScreen &screen) {
    window.winId(); // the frame is asked for, and the place given, on the platform's window
    const QMargins margins = frameMargins(window);
    QRect frame = window.geometry().marginsAdded(margins);
    frame.moveCenter(screen.geometry().center());
    // The client area's place: Qt cannot place the frame of an X11 window it has not seen
    // framed yet.
    window.setGeometry(frame.marginsRemoved(margins));
}
