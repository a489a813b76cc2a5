#include "WorkAreaKeeper.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {
// A window manager that answers this many corrections with another geometry is not going to
// agree soon; the keeper waits for the burst to pass before it tries again.
constexpr int maximumCorrectionsInBurst = 8;
constexpr qint64 burstMilliseconds = 2000;
} // namespace

WorkAreaKeeper::WorkAreaKeeper(QWidget *window)
    : QObject(window)
    , window(window) {
    placementTimer.setSingleShot(true);
    connect(&placementTimer, &QTimer::timeout, this, &WorkAreaKeeper::place);
    window->installEventFilter(this);
}

bool WorkAreaKeeper::eventFilter(QObject *watched, QEvent *event) {
    if (watched != window) {
        // A window manager decorates the window without moving its client area, so the frame
        // it adds shows only here, once the window is on the screen.
        if (event->type() == QEvent::Expose)
            schedulePlacement();
        return false;
    }
    switch (event->type()) {
    case QEvent::Show:
        watchScreen(window->screen());
        connect(window->windowHandle(), &QWindow::screenChanged, this, &WorkAreaKeeper::watchScreen,
                Qt::UniqueConnection);
        window->windowHandle()->removeEventFilter(this);
        window->windowHandle()->installEventFilter(this);
        // The window is not mapped yet: placed now, it is laid out and painted once, at the
        // size it keeps, instead of first at its designed size.
        place();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowStateChange:
        schedulePlacement();
        break;
    default:
        break;
    }
    return false;
}

void WorkAreaKeeper::watchScreen(QScreen *screen) {
    if (!screen)
        return;
    connect(screen, &QScreen::availableGeometryChanged, this, &WorkAreaKeeper::schedulePlacement,
            Qt::UniqueConnection);
    schedulePlacement();
}

void WorkAreaKeeper::schedulePlacement() {
    if (window->isVisible() && !window->isMinimized())
        placementTimer.start(0);
}

void WorkAreaKeeper::place() {
    if (!window->isVisible() || window->isMinimized() || !window->windowHandle())
        return;
    const QRect workArea = window->screen()->availableGeometry();
    if (window->frameGeometry() == workArea)
        return;
    if (!mayCorrectAgain()) {
        placementTimer.start(burstMilliseconds - burst.elapsed());
        return;
    }
    // The frame is known only once a window manager has decorated the window; until then the
    // margins are zero and the next move or resize brings the correction.
    window->setGeometry(workArea.marginsRemoved(window->windowHandle()->frameMargins()));
}

bool WorkAreaKeeper::mayCorrectAgain() {
    if (!burst.isValid() || burst.hasExpired(burstMilliseconds)) {
        burst.start();
        correctionsInBurst = 0;
    }
    return ++correctionsInBurst <= maximumCorrectionsInBurst;
}
