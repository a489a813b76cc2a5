#pragma once

#include <QByteArray>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <type_traits>

// The system calls through which the text file is read and saved on POSIX systems, one
// replaceable table, so that tests can make any of them fail or stop the process at any point.
// Each entry behaves as the call of its name; open, openat, ioctl and fcntl take their optional
// argument always, fcntl only as the lock commands take it.
struct SystemCalls {
    char *(*realpath)(const char *path, char *resolved);
    ssize_t (*readlink)(const char *path, char *buffer, size_t size);
    ssize_t (*readlinkat)(int folder, const char *name, char *buffer, size_t size);
    int (*fstatat)(int folder, const char *name, struct stat *status, int flags);
    int (*fstat)(int descriptor, struct stat *status);
    int (*statx)(int folder, const char *name, int flags, unsigned mask, struct statx *status);
    int (*open)(const char *path, int flags, mode_t mode);
    int (*openat)(int folder, const char *name, int flags, mode_t mode);
    int (*mkdirat)(int folder, const char *name, mode_t mode);
    ssize_t (*read)(int descriptor, void *buffer, size_t size);
    ssize_t (*pread)(int descriptor, void *buffer, size_t size, off_t offset);
    ssize_t (*write)(int descriptor, const void *buffer, size_t size);
    ssize_t (*pwrite)(int descriptor, const void *buffer, size_t size, off_t offset);
    int (*poll)(struct pollfd *descriptors, nfds_t count, int milliseconds);
    int (*fsync)(int descriptor);
    int (*ftruncate)(int descriptor, off_t length);
    int (*fallocate)(int descriptor, int mode, off_t offset, off_t length);
    int (*fchown)(int descriptor, uid_t owner, gid_t group);
    int (*fchmod)(int descriptor, mode_t mode);
    ssize_t (*flistxattr)(int descriptor, char *names, size_t size);
    ssize_t (*fgetxattr)(int descriptor, const char *name, void *value, size_t size);
    int (*ioctl)(int descriptor, unsigned long request, void *argument);
    int (*linkat)(int fromFolder, const char *from, int toFolder, const char *to, int flags);
    int (*renameat)(int fromFolder, const char *from, int toFolder, const char *to);
    int (*unlinkat)(int folder, const char *name, int flags);
    int (*fcntl)(int descriptor, int command, struct flock *lock);
    int (*close)(int descriptor);
    int (*isatty)(int descriptor);
    uid_t (*geteuid)();
    long (*sysconf)(int name);

    // The system's own calls.
    static const SystemCalls real;
};

// The table the text file calls through: the system's own, unless a test has put another.
SystemCalls &systemCalls();

// Runs the call again while it fails with EINTR: an interrupted call has done nothing.
template <typename Call> auto retried(Call call) {
    for (;;) {
        const auto result = call();
        bool failed;
        if constexpr (std::is_pointer_v<decltype(result)>)
            failed = result == nullptr;
        else
            failed = result == -1;
        if (!failed || errno != EINTR)
            return result;
    }
}

// Writes all the bytes, from the offset or, at -1, from where the descriptor stands. A device
// that takes nothing for a while (waitMilliseconds) fails the write rather than keep it waiting.
bool writeWhole(int descriptor, const char *bytes, size_t size, off_t offset = -1);
inline constexpr int waitMilliseconds = 5000;

// Puts the descriptor's bytes on disk. A file that cannot be synced (those under /proc) has taken
// the bytes all the same.
bool putOnDisk(int descriptor);

// Gives a file opened without a name (O_TMPFILE) the name in the folder.
bool giveName(int file, int folder, const QByteArray &name);

// Gives a file opened without a name the first of nameFor(0), nameFor(1), ... that the folder does
// not hold yet; nothing where a hundred are taken or the naming fails otherwise.
template <typename NameFor>
std::optional<QByteArray> giveFreeName(int file, int folder, NameFor nameFor) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = nameFor(attempt);
        if (giveName(file, folder, name))
            return name;
        if (errno != EEXIST)
            return std::nullopt;
    }
    return std::nullopt;
}
