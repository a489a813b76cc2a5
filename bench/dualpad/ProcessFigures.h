#pragma once

#include <fstream>
#include <string>
#include <sys/resource.h>

// What the benchmarks read of their own process.
namespace ProcessFigures {

// Processor time used so far, user and system, in seconds.
inline double processorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A memory figure of /proc/self/status in KiB, such as "VmRSS:" or "VmHWM:" (the peak).
inline long statusKiB(const std::string &field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(field))
            return std::stol(line.substr(field.size()));
    }
    return -1;
}

} // namespace ProcessFigures
