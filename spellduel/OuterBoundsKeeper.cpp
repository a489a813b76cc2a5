#include "OuterBoundsKeeper.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

#ifdef Q_OS_WIN
// The frame as the system draws it: Qt leaves the sizing borders out of its frame, as borders
// that Windows 10 draws unseen, where the window's bounds hold them.
QMargins systemFrameMargins(const QWidget &window) {
    const auto handle = reinterpret_cast<HWND>(window.internalWinId());
    RECT frame{}, client{};
    POINT origin{};
    if (!handle || !GetWindowRect(handle, &frame) || !GetClientRect(handle, &client) ||
        !ClientToScreen(handle, &origin))
        return {};
    const QMargins devicePixels(int(origin.x - frame.left), int(origin.y - frame.top),
                                int(frame.right - origin.x - client.right),
                                int(frame.bottom - origin.y - client.bottom));
    return devicePixels / window.devicePixelRatioF();
}
#endif

// The frame around the client area, none while the frame is not known yet.
QMargins frameMargins(const QWidget &window) {
#ifdef Q_OS_WIN
    if (QGuiApplication::platformName() == u"windows")
        return systemFrameMargins(window);
#endif
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    return QMargins(client.left() - frame.left(), client.top() - frame.top(),
                    frame.right() - client.right(), frame.bottom() - client.bottom());
}

} // namespace

OuterBoundsKeeper::OuterBoundsKeeper(QWidget *window, const QRect &outerBounds)
    : QObject(window)
    , window(window)
    , outerBounds(outerBounds) {
    window->move(outerBounds.topLeft()); // move() places the frame
    window->resize(outerBounds.size());
    window->installEventFilter(this);
}

bool OuterBoundsKeeper::eventFilter(QObject *watched, QEvent *event) {
    if (watched == window && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        const QMargins frame = frameMargins(*window);
        if (!frame.isNull()) {
            window->removeEventFilter(this);
            // setGeometry() places the client area.
            window->setGeometry(outerBounds.marginsRemoved(frame));
        }
    }
    return QObject::eventFilter(watched, event);
}
