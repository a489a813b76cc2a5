/*
 * Polls every 10 milliseconds from inside the event loop that the open modal box runs, so the
 * test's own blocked call can continue.
 */
#include "BoxAnswerer.h"

#include <QApplication>
#include <QTest>

BoxAnswerer::BoxAnswerer(Inspect inspect, Qt::Key answer)
    : inspect(std::move(inspect))
    , answer(answer) {
    connect(&timer, &QTimer::timeout, this, &BoxAnswerer::poll);
    timer.start(10);
}

void BoxAnswerer::poll() {
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box || !box->isVisible())
        return;
    // Recorded before the key closes the box.
    seenTexts.append(box->text());
    if (inspect)
        inspect(box);
    ++count;
    QTest::keyClick(box, answer);
}
