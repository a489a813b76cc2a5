#pragma once

#include <QObject>
#include <QRect>

class QWidget;

// Places a window so that its outer bounds, frame included, are the given rectangle. The
// frame is known only once a window manager has decorated the window, so the client size
// is corrected then, once.
class OuterBoundsKeeper : public QObject {
    Q_OBJECT

public:
    OuterBoundsKeeper(QWidget *window, const QRect &outerBounds);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *window;
    QRect outerBounds;
};
