#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

// Runs an action before the program ends without its window's closing questions: on a signal to
// stop (SIGTERM, SIGHUP, SIGINT), then ending by that signal, or in exit() called while the guard
// lives, as the platform does when the connection to the display breaks. The signal handler only
// wakes the event loop, where the action runs. One guard at a time.
class ProgramEndGuard : public QObject {
    Q_OBJECT

public:
    explicit ProgramEndGuard(std::function<void()> beforeEnd);
    ~ProgramEndGuard() override;

private:
    void endOnSignal();
    static void runAtExit();

    std::function<void()> beforeEnd_;
    QSocketNotifier *wake_;
};
