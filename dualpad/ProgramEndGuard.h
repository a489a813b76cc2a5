#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

// Runs an action before the program ends without its window's closing questions: on a signal to
// stop (SIGTERM, SIGHUP, SIGINT), then ending by that signal unless the action says it could not
// do its part, or in exit() called while the guard lives, as the platform does when the
// connection to the display breaks. The signal handler only wakes the event loop, where the
// action runs. One guard at a time.
class ProgramEndGuard : public QObject {
    Q_OBJECT

public:
    // `beforeEnd` returns false where the program had better go on after a signal.
    explicit ProgramEndGuard(std::function<bool()> beforeEnd);
    ~ProgramEndGuard() override;

private:
    void endOnSignal();
    static void runAtExit();

    std::function<bool()> beforeEnd_;
    QSocketNotifier *wake_;
};
