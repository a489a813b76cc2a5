#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QScreen;
class QWidget;

// Keeps a top-level window over the whole work area of its screen: whenever it is shown,
// restored, resized or moved, and whenever the work area changes, it is put back. Corrections
// are coalesced, and a window manager that keeps refusing the geometry is asked again only
// after a pause instead of being fought in a loop.
class WorkAreaKeeper : public QObject {
    Q_OBJECT

public:
    explicit WorkAreaKeeper(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchScreen(QScreen *screen);
    void schedulePlacement();
    void place();
    bool mayCorrectAgain();

    QWidget *window;
    QTimer placementTimer;
    QElapsedTimer burst;
    int correctionsInBurst = 0;
};
