// Starts a program on the X server in DISPLAY and reports, from outside the process, when its
// first top-level window was mapped, when the program then fell idle, and its peak memory.
//
//   startup_probe PROGRAM [ARGUMENTS...]
//   prints: <ms to mapped> <ms to idle> <peak resident KiB>
//
// Idle means that no thread of the process has used any processor time for quietStretch in a
// row; the idle moment is the last time it did before that quiet stretch, and never before the
// window was mapped.
//
// The probe's own connection to the X server is opened before the clock starts and held until
// the end. An X server whose last client leaves resets itself (about 20 ms on Xvfb), and a
// program that connects meanwhile waits for it: without a connection of its own, a probe that
// starts the next program right after the last one ended counts that reset. A desktop's server
// always has other clients and never resets between programs.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto quietStretch = std::chrono::milliseconds(300);
constexpr auto giveUpAfter = std::chrono::seconds(20);

double millisecondsSince(Clock::time_point start, Clock::time_point end) {
    return std::chrono::duration<double, std::milli>(end - start).count();
}

std::optional<unsigned long> windowPid(Display *display, Window window) {
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &remaining, &data) != Success ||
        data == nullptr)
        return std::nullopt;
    std::optional<unsigned long> pid;
    if (count == 1 && format == 32)
        pid = *reinterpret_cast<unsigned long *>(data);
    XFree(data);
    return pid;
}

// Processor time of every thread of the process, in nanoseconds.
unsigned long long processorTime(pid_t pid) {
    unsigned long long total = 0;
    std::error_code error;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto &task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream schedstat(task.path() / "schedstat");
        unsigned long long onCpu = 0;
        if (schedstat >> onCpu)
            total += onCpu;
    }
    return total;
}

long peakResidentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmHWM:"))
            return std::stol(line.substr(6));
    }
    return -1;
}

bool waitForMap(Display *display, pid_t child, Clock::time_point deadline) {
    while (Clock::now() < deadline) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && !event.xmap.override_redirect &&
                windowPid(display, event.xmap.window) == static_cast<unsigned long>(child))
                return true;
        }
        if (waitpid(child, nullptr, WNOHANG) == child)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

std::optional<Clock::time_point> waitForIdle(pid_t child, Clock::time_point deadline) {
    unsigned long long lastTime = processorTime(child);
    Clock::time_point lastBusy = Clock::now();
    while (Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        const unsigned long long time = processorTime(child);
        const Clock::time_point now = Clock::now();
        if (time != lastTime) {
            lastTime = time;
            lastBusy = now;
        } else if (now - lastBusy >= quietStretch) {
            return lastBusy;
        }
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PROGRAM [ARGUMENTS...]\n", argv[0]);
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "cannot open the X display\n");
        return 2;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[1], argv + 1);
        std::perror(argv[1]);
        _exit(127);
    }
    const Clock::time_point deadline = start + giveUpAfter;
    if (!waitForMap(display, child, deadline)) {
        std::fprintf(stderr, "%s: no window was mapped\n", argv[1]);
        kill(child, SIGKILL);
        return 1;
    }
    const Clock::time_point mapped = Clock::now();
    const std::optional<Clock::time_point> idle = waitForIdle(child, deadline);
    const long peak = peakResidentKiB(child);
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    XCloseDisplay(display);
    if (!idle) {
        std::fprintf(stderr, "%s: never fell idle\n", argv[1]);
        return 1;
    }
    std::printf("%.1f %.1f %ld\n", millisecondsSince(start, mapped),
                millisecondsSince(start, std::max(*idle, mapped)), peak);
    return 0;
}
