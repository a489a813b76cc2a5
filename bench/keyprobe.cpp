// Types into a program's window from outside, as a user's keyboard would, and reports how long
// each key took to reach the screen: from the key sent through XTest until the first damage of
// the window that follows it.
//
//   key_probe KEYS PROGRAM [ARGUMENTS...]
//   prints "screen <ms>" for each of KEYS presses of the A key
//
// The program prints "ready <window id>" on its standard output once it shows what is to be typed
// into, with the keyboard's focus, and paints nothing more of its own accord (no blinking caret);
// it is ended once the keys are typed. Each key waits for the window to have been quiet for a while
// after the one before, so that no paint of an earlier key counts for it.
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto quietStretch = std::chrono::milliseconds(150);
constexpr auto giveUpAfter = std::chrono::seconds(60);

struct WindowDamage {
    Display *display;
    int eventBase;
    XID damage;

    // Waits for the window's next damage until the deadline; whether it came.
    bool next(Clock::time_point deadline) const {
        while (true) {
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type == eventBase + XDamageNotify) {
                    XDamageSubtract(display, damage, None, None);
                    return true;
                }
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return false;
            pollfd connection{ConnectionNumber(display), POLLIN, 0};
            poll(&connection, 1, int(left.count()));
        }
    }

    void untilQuiet() const {
        while (next(Clock::now() + quietStretch)) {
        }
    }
};

// Starts the program with its output on a pipe; the window id it prints when ready, or 0.
Window startProgram(char **argv, pid_t &child) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return 0;
    child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        execvp(argv[0], argv);
        std::perror(argv[0]);
        _exit(127);
    }
    close(pipeEnds[1]);
    FILE *output = fdopen(pipeEnds[0], "r");
    char line[256];
    Window window = 0;
    while (window == 0 && std::fgets(line, sizeof line, output)) {
        unsigned long id = 0;
        if (std::sscanf(line, "ready %lu", &id) == 1)
            window = id;
    }
    return window;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 3 || std::atoi(argv[1]) <= 0) {
        std::fprintf(stderr, "usage: %s KEYS PROGRAM [ARGUMENTS...]\n", argv[0]);
        return 2;
    }
    const int keys = std::atoi(argv[1]);
    Display *display = XOpenDisplay(nullptr);
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (display == nullptr || !XDamageQueryExtension(display, &eventBase, &errorBase) ||
        !XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
        std::fprintf(stderr, "no X display with the DAMAGE and XTEST extensions\n");
        return 2;
    }
    XDamageQueryExtension(display, &eventBase, &errorBase);
    pid_t child = 0;
    const Window window = startProgram(argv + 2, child);
    if (window == 0) {
        std::fprintf(stderr, "%s: never ready\n", argv[2]);
        return 1;
    }
    const WindowDamage damage{display, eventBase,
                              XDamageCreate(display, window, XDamageReportNonEmpty)};
    const KeyCode code = XKeysymToKeycode(display, XK_a);
    XSync(display, False);
    damage.untilQuiet();
    int status = 0;
    for (int key = 0; key < keys; ++key) {
        const Clock::time_point sent = Clock::now();
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XFlush(display);
        if (!damage.next(sent + giveUpAfter)) {
            std::fprintf(stderr, "%s: a key was never shown\n", argv[2]);
            status = 1;
            break;
        }
        const Clock::time_point shown = Clock::now();
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        XFlush(display);
        std::printf("screen %.3f\n",
                    std::chrono::duration<double, std::milli>(shown - sent).count());
        std::fflush(stdout);
        damage.untilQuiet();
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    XCloseDisplay(display);
    return status;
}
