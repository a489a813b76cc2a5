/*
 * Fills the table of calls with the system's functions and builds on it the helpers that write,
 * sync and name a file. They look each call up through systemCalls() as they make it, so a
 * replaced entry takes effect at once. Interrupted calls are made again.
 */
#include "SystemCalls.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/xattr.h>
#include <unistd.h>

// Entries fill the fields by position, so their order must match the header's. The lambdas wrap
// variadic functions, whose pointers would not fit the fields.
const SystemCalls SystemCalls::real{
    ::realpath,
    ::readlink,
    ::readlinkat,
    ::fstatat,
    ::fstat,
    ::statx,
    [](const char *path, int flags, mode_t mode) { return ::open(path, flags, mode); },
    [](int folder, const char *name, int flags, mode_t mode) {
        return ::openat(folder, name, flags, mode);
    },
    ::mkdirat,
    ::read,
    ::pread,
    ::write,
    ::pwrite,
    ::poll,
    ::fsync,
    ::ftruncate,
    ::fallocate,
    ::fchown,
    ::fchmod,
    ::flistxattr,
    ::fgetxattr,
    [](int descriptor, unsigned long request, void *argument) {
        return ::ioctl(descriptor, request, argument);
    },
    ::linkat,
    ::renameat,
    ::unlinkat,
    [](int descriptor, int command, struct flock *lock) {
        return ::fcntl(descriptor, command, lock);
    },
    ::close,
    ::isatty,
    ::geteuid,
    ::sysconf,
};

SystemCalls &systemCalls() {
    static SystemCalls calls = SystemCalls::real;
    return calls;
}

bool writeWhole(int descriptor, const char *bytes, size_t size, off_t offset) {
    size_t written = 0;
    while (written < size) {
        const ssize_t count = retried([&] {
            // After 3 of 10 bytes at offset 100, the next call writes 7 at 103.
            return offset < 0 ? systemCalls().write(descriptor, bytes + written, size - written)
                              : systemCalls().pwrite(descriptor, bytes + written, size - written,
                                                     offset + off_t(written));
        });
        if (count > 0) {
            written += size_t(count);
            continue;
        }
        if (count == 0 || errno != EAGAIN)
            return false;
        pollfd waiting{descriptor, POLLOUT, 0};
        // The limit is for one wait, not for the whole write.
        if (retried([&] { return systemCalls().poll(&waiting, 1, waitMilliseconds); }) != 1)
            return false;
    }
    return true;
}

bool putOnDisk(int descriptor) {
    return retried([&] { return systemCalls().fsync(descriptor); }) == 0 || errno == EINVAL;
}

bool giveName(int file, int folder, const QByteArray &name) {
    const QByteArray opened = "/proc/self/fd/" + QByteArray::number(file);
    // A taken name fails with EEXIST rather than being replaced, which giveFreeName relies on to
    // try the next.
    return retried([&] {
               return systemCalls().linkat(AT_FDCWD, opened.constData(), folder, name.constData(),
                                           AT_SYMLINK_FOLLOW);
           }) == 0;
}
