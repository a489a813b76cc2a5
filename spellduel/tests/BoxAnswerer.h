#pragma once

#include <functional>
#include <QMessageBox>
#include <QObject>
#include <QTimer>

// Answers the modal boxes a test provokes: a short polling timer finds the active modal
// widget, lets the test look at it (and at the window behind it), then presses a key.
class BoxAnswerer : public QObject {
    Q_OBJECT

public:
    using Inspect = std::function<void(QMessageBox *box)>;

    explicit BoxAnswerer(Inspect inspect = {}, Qt::Key answer = Qt::Key_Return);

    int answered() const { return count; }
    QStringList texts() const { return seenTexts; }

private:
    void poll();

    QTimer timer;
    Inspect inspect;
    Qt::Key answer;
    int count = 0;
    QStringList seenTexts;
};
