/*
 * Turns a signal to stop into a call of the guard's action on the event loop, and runs the same
 * action from exit(). The handler writes the signal's number as one byte into a pipe; a notifier
 * on the reading end then calls endOnSignal, which runs the action and raises the signal again.
 * The pipe and armedGuard belong to the whole process, so the guard must outlive neither its
 * handlers nor its notifier.
 */
#include "ProgramEndGuard.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr std::array stopSignals{SIGTERM, SIGHUP, SIGINT};

// The pipe the handler writes the signal's number into; the event loop reads it.
int wakePipe[2] = {-1, -1};
ProgramEndGuard *armedGuard = nullptr;

extern "C" void noteStopSignal(int signal) {
    // The handler may interrupt code about to look at errno, which the write can change.
    const int savedError = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(wakePipe[1], &number, 1);
    errno = savedError;
}

// A signal the program was started with ignored (nohup) stays ignored.
bool ignoredAtStart(int signal) {
    struct sigaction current {};
    return ::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

} // namespace

ProgramEndGuard::ProgramEndGuard(std::function<bool()> beforeEnd)
    : beforeEnd_(std::move(beforeEnd))
    , wake_(nullptr) {
    static const bool exitHookRegistered = std::atexit(runAtExit) == 0;
    Q_UNUSED(exitHookRegistered);
    armedGuard = this;
    // Without a pipe the signals keep their handling, while the exit hook still works, as
    // armedGuard is already set.
    if (::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    wake_ = new QSocketNotifier(wakePipe[0], QSocketNotifier::Read, this);
    connect(wake_, &QSocketNotifier::activated, this, &ProgramEndGuard::endOnSignal);
    struct sigaction action {};
    action.sa_handler = noteStopSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int signal : stopSignals) {
        if (!ignoredAtStart(signal))
            ::sigaction(signal, &action, nullptr);
    }
}

ProgramEndGuard::~ProgramEndGuard() {
    armedGuard = nullptr;
    if (!wake_)
        return;
    // The handlers go before the pipe closes, so none writes to a closed descriptor.
    for (const int signal : stopSignals) {
        if (!ignoredAtStart(signal))
            std::signal(signal, SIG_DFL);
    }
    delete wake_;
    ::close(wakePipe[0]);
    ::close(wakePipe[1]);
    wakePipe[0] = wakePipe[1] = -1;
}

void ProgramEndGuard::endOnSignal() {
    unsigned char number = 0;
    if (::read(wakePipe[0], &number, 1) != 1)
        return;
    // Disarmed while the action runs, so an exit() inside it does not run it again.
    armedGuard = nullptr;
    if (!beforeEnd_()) {
        armedGuard = this;
        return;
    }
    // Ended by the signal itself, as its sender expects.
    std::signal(number, SIG_DFL);
    ::raise(number);
}

void ProgramEndGuard::runAtExit() {
    if (ProgramEndGuard *guard = std::exchange(armedGuard, nullptr))
        guard->beforeEnd_();
}
