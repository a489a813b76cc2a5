#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QThread>
#include <QWidget>

// Counts the paints of a widget, so that a measurement can wait for the one that shows a change.
class PaintCounter : public QObject {
public:
    static constexpr qint64 giveUpMilliseconds = 600'000;

    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int paints() const { return paints_; }

    // Runs the event loop until the widget has painted again; the paint has then been flushed
    // to the screen too, in the same pass.
    void waitForPaint(int paintsBefore) const {
        QElapsedTimer waiting;
        waiting.start();
        while (paints_ == paintsBefore && waiting.elapsed() < giveUpMilliseconds) {
            QCoreApplication::processEvents();
            if (paints_ == paintsBefore)
                QThread::usleep(100);
        }
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint)
            ++paints_;
        return false;
    }

private:
    int paints_ = 0;
};
