#include "X11Window.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>

namespace {

Display *qtDisplay() {
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

Atom atom(Display *display, const char *name) {
    return XInternAtom(display, name, False);
}

// A property of 32-bit items (Xlib hands them over as longs); empty where the window has none
// of that type or is gone.
QList<unsigned long> longs(Display *display, Window window, Atom property, Atom type) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char *data = nullptr;
    const int status = XGetWindowProperty(display, window, property, 0, 64, False, type,
                                          &actualType, &format, &count, &remaining, &data);
    const std::unique_ptr<unsigned char, int (*)(void *)> owned(data, XFree);
    if (status != Success || actualType != type || format != 32)
        return {};
    const auto *items = reinterpret_cast<const unsigned long *>(data);
    return QList<unsigned long>(items, items + count);
}

// Whether a window manager runs that answers a request for frame extents: its check window
// names itself, as a live one's does, and it lists the request among what it supports.
bool windowManagerEstimatesFrames(Display *display, Window root) {
    const Atom check = atom(display, "_NET_SUPPORTING_WM_CHECK");
    const QList<unsigned long> manager = longs(display, root, check, XA_WINDOW);
    if (manager.isEmpty() || longs(display, manager.first(), check, XA_WINDOW) != manager)
        return false;
    return longs(display, root, atom(display, "_NET_SUPPORTED"), XA_ATOM)
        .contains(atom(display, "_NET_REQUEST_FRAME_EXTENTS"));
}

} // namespace

void X11Window::setIconName(QWidget &window, const QString &name) {
    // Qt writes the EWMH name itself; the ICCCM one, in Latin-1 or compound text as the name
    // needs, is ours.
    window.setWindowIconText(name);
    Display *display = qtDisplay();
    if (!display)
        return;
    QByteArray utf8 = name.toUtf8();
    char *list[] = {utf8.data()};
    XTextProperty text{};
    if (Xutf8TextListToTextProperty(display, list, 1, XStdICCTextStyle, &text) < Success)
        return;
    XSetWMIconName(display, window.winId(), &text);
    XFree(text.value);
    XFlush(display);
}

QMargins X11Window::expectedFrameExtents(QWidget &window) {
    Display *display = qtDisplay();
    if (!display)
        return {};
    const Window root = DefaultRootWindow(display);
    if (!windowManagerEstimatesFrames(display, root))
        return {};
    const Window id = window.winId();
    const Atom extents = atom(display, "_NET_FRAME_EXTENTS");
    // Cleared first, so that extents left from an earlier mapping are not taken for the answer.
    XDeleteProperty(display, id, extents);
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = id;
    request.xclient.message_type = atom(display, "_NET_REQUEST_FRAME_EXTENTS");
    request.xclient.format = 32;
    XSendEvent(display, root, False, SubstructureNotifyMask | SubstructureRedirectMask, &request);
    XFlush(display);
    // The window manager answers by setting the property; Qt's event thread owns the events,
    // so the property is read until it appears.
    const QDeadlineTimer deadline(250);
    do {
        const QList<unsigned long> sides = longs(display, id, extents, XA_CARDINAL);
        if (sides.size() == 4) // left, right, top, bottom
            return QMargins(int(sides[0]), int(sides[2]), int(sides[1]), int(sides[3]));
        QThread::msleep(2);
    } while (!deadline.hasExpired());
    return {};
}
