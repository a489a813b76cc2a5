// Starts a program and reports, from outside the process, when it fell idle after starting and
// its peak memory.
//
//   dualpad_startup_probe PROGRAM [ARGUMENTS...]
//   prints: <ms to idle> <peak resident KiB>
//
// Idle means that no thread of the process has used processor time for a quiet stretch; the
// idle moment is the last time it did before that stretch. A Qt program reaches it once its
// window is shown and painted and its event loop waits.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto quietStretch = std::chrono::milliseconds(300);
constexpr auto giveUpAfter = std::chrono::seconds(20);

// Processor time of every thread of the process, in nanoseconds.
unsigned long long processorTime(pid_t pid) {
    unsigned long long total = 0;
    std::error_code error;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto &task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream schedstat(task.path() / "schedstat");
        unsigned long long onProcessor = 0;
        if (schedstat >> onProcessor)
            total += onProcessor;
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

} // namespace

int main(int argc, char **argv) {
    if (argc < 2)
        return 2;
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execv(argv[1], argv + 1);
        _exit(127);
    }
    auto lastBusy = start;
    unsigned long long lastTime = 0;
    for (auto now = start; now - start < giveUpAfter; now = Clock::now()) {
        if (waitpid(child, nullptr, WNOHANG) == child) {
            std::fprintf(stderr, "%s ended before it fell idle\n", argv[1]);
            return 1;
        }
        const unsigned long long time = processorTime(child);
        if (time != lastTime) {
            lastTime = time;
            lastBusy = now;
        } else if (now - lastBusy >= quietStretch) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const long peak = peakResidentKiB(child);
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    std::printf("%.1f %ld\n", std::chrono::duration<double, std::milli>(lastBusy - start).count(),
                peak);
    return 0;
}
