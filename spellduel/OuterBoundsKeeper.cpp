/*
 * Gives the window the full outer size first, then waits as its event filter for the move or
 * resize at which a frame shows in the geometry, and takes the frame's size off the client size.
 */
#include "OuterBoundsKeeper.h"

#include <QEvent>
#include <QWidget>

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
        const QSize frameExtra = window->frameGeometry().size() - window->geometry().size();
        if (!frameExtra.isNull()) {
            // Removed first, because the resize and move below send such events themselves and
            // would re-enter this filter.
            window->removeEventFilter(this);
            window->resize(outerBounds.size() - frameExtra);
            window->move(outerBounds.topLeft());
        }
    }
    return QObject::eventFilter(watched, event);
}
