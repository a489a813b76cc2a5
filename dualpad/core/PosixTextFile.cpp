#include "PosixTextFile.h"

#include "Descriptor.h"
#include "RecoveryCopy.h"
#include "ResolvedPath.h"
#include "SystemCalls.h"

#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <linux/fs.h>
#include <thread>
#include <unistd.h>

namespace PosixTextFile {
namespace {

// Qt gives file names to the system as UTF-8. A name that does not come back from its bytes
// (a lone surrogate, a NUL that ends the name early) would reach another file, and so would one
// holding the replacement mark, which stands for bytes that no name was decoded from.
bool namesItsOwnFile(const QString &path) {
    return !path.contains(QChar(0)) && !path.contains(QChar::ReplacementCharacter) &&
           QFile::decodeName(QFile::encodeName(path)) == path;
}

struct Opened {
    Descriptor folder;
    QByteArray name;
};

// The folder the path resolves to, and the file's name in it.
std::optional<Opened> openResolved(const QString &path) {
    if (!namesItsOwnFile(path))
        return std::nullopt;
    const std::optional<ResolvedPath> resolved = ResolvedPath::of(QFile::encodeName(path));
    if (!resolved)
        return std::nullopt;
    Descriptor folder = resolved->openFolder();
    if (!folder.isOpen())
        return std::nullopt;
    return Opened{std::move(folder), resolved->name};
}

// Looks at the name without following a link: the path was resolved already, so a link found
// here now was put in since, and leads somewhere the user did not choose.
bool statusAt(const Opened &at, struct stat &status) {
    return retried([&] {
               return systemCalls().fstatat(at.folder.get(), at.name.constData(), &status,
                                            AT_SYMLINK_NOFOLLOW);
           }) == 0;
}

Descriptor openAt(const Opened &at, int flags, mode_t mode = 0) {
    return Descriptor(retried([&] {
        return systemCalls().openat(at.folder.get(), at.name.constData(),
                                    flags | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode);
    }));
}

bool statusOf(const Descriptor &file, struct stat &status) {
    return retried([&] { return systemCalls().fstat(file.get(), &status); }) == 0;
}

// How long an open or a save in place waits for another's lock: longer than another editor's save
// of a full pane takes.
constexpr std::chrono::milliseconds lockWait(2000);
// How often a save or an open starts again from the path, where the name was found to lead to
// another file than the one it held.
constexpr int attempts = 8;

// Asks once for a lock on the whole file, held by the open file (an open file description lock):
// a write lock needs the file open for writing, so that only a program that may write the file
// can keep an editor from reading it. A file system that keeps no such locks leaves it free.
bool tryLock(const Descriptor &file, short type) {
    struct flock request {};
    request.l_type = type;
    request.l_whence = SEEK_SET;
    return retried([&] { return systemCalls().fcntl(file.get(), F_OFD_SETLK, &request); }) == 0 ||
           (errno != EAGAIN && errno != EACCES);
}

// Asks until the lock is held or the wait is over.
bool lock(const Descriptor &file, short type) {
    const auto end = std::chrono::steady_clock::now() + lockWait;
    while (!tryLock(file, type)) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Held while the file is written in place, so that two editors never write it at once, nor one
// read it half written: the write lock where it comes within the wait, else a read lock, which
// keeps out every program that writes. A program that only reads delays the save, never stops it.
bool lockForWriting(const Descriptor &file) {
    return lock(file, F_WRLCK) || tryLock(file, F_RDLCK);
}

// Whether the name still leads to the file held, as it is now: another program may have renamed
// a file over it or removed it since (a save of another editor, sed -i), and a file with no name
// left must never be written.
bool stillNamed(const Opened &at, const Descriptor &file, struct stat &held) {
    struct stat named {};
    return statusOf(file, held) && held.st_nlink > 0 && statusAt(at, named) &&
           named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

// The folder's new entry on disk; a folder this user may not read is left to the system.
bool putFolderOnDisk(const Descriptor &folder) {
    const Descriptor readable(retried([&] {
        return systemCalls().openat(folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    }));
    return !readable.isOpen() || putOnDisk(readable.get());
}

bool writeBytes(const Descriptor &file, const QByteArray &bytes) {
    return writeWhole(file.get(), bytes.constData(), size_t(bytes.size()), 0);
}

// The extended attributes (access lists among them) with their values, in order; nothing where
// they cannot be read, which a file without any never gives.
std::optional<QList<QByteArray>> attributesOf(int descriptor) {
    const ssize_t size = retried([&] { return systemCalls().flistxattr(descriptor, nullptr, 0); });
    if (size < 0)
        return errno == ENOTSUP ? std::optional(QList<QByteArray>()) : std::nullopt;
    QByteArray names(size, Qt::Uninitialized);
    if (retried([&] { return systemCalls().flistxattr(descriptor, names.data(), size); }) != size)
        return std::nullopt;
    QList<QByteArray> attributes;
    for (const QByteArray &name : names.split('\0')) {
        if (name.isEmpty())
            continue;
        QByteArray value(4096, Qt::Uninitialized);
        const ssize_t length = retried([&] {
            return systemCalls().fgetxattr(descriptor, name.constData(), value.data(),
                                           value.size());
        });
        if (length < 0)
            return std::nullopt;
        attributes << name + '=' + value.left(length);
    }
    std::sort(attributes.begin(), attributes.end());
    return attributes;
}

// The inode flags a user sets (chattr); none where the file system has none.
std::optional<int> flagsOf(int descriptor) {
    int flags = 0;
    if (retried([&] { return systemCalls().ioctl(descriptor, FS_IOC_GETFLAGS, &flags); }) != 0)
        return errno == ENOTTY || errno == ENOTSUP || errno == EINVAL ? std::optional(0)
                                                                      : std::nullopt;
    return flags & FS_FL_USER_VISIBLE;
}

// The new file takes the old one's owner, group and mode, and must then carry the same
// attributes and flags: a folder's default access list would otherwise widen who may read it.
bool standsInFor(int fresh, int old, const struct stat &oldStatus) {
    struct stat taken {};
    if (retried([&] { return systemCalls().fchown(fresh, oldStatus.st_uid, oldStatus.st_gid); }) !=
            0 ||
        retried([&] { return systemCalls().fchmod(fresh, oldStatus.st_mode & 07777); }) != 0 ||
        retried([&] { return systemCalls().fstat(fresh, &taken); }) != 0 ||
        taken.st_uid != oldStatus.st_uid || taken.st_gid != oldStatus.st_gid ||
        (taken.st_mode & 07777) != (oldStatus.st_mode & 07777))
        return false;
    const auto attributes = attributesOf(old);
    const auto flags = flagsOf(old);
    return attributes && flags && attributesOf(fresh) == attributes && flagsOf(fresh) == flags;
}

// A file of no name yet in the folder, where the file system makes them.
Descriptor unnamedFile(const Opened &at, mode_t mode) {
    return Descriptor(retried([&] {
        return systemCalls().openat(at.folder.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    }));
}

// Names the written file with a name of its own beside the old one, for the moment until it is
// renamed over it.
std::optional<QByteArray> giveTemporaryName(const Descriptor &file, const Descriptor &folder) {
    return giveFreeName(file.get(), folder.get(), [](int) {
        return ".dualpad-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
    });
}

// What one attempt of a save came to; nothing where the name was found to lead to another file
// than the one held, or to a file made meanwhile, so that the save starts again from the path.
using Attempt = std::optional<Failure>;

// Creates the file by its name and writes it; a failure removes it again.
Attempt createNamed(const Opened &at, const QByteArray &bytes) {
    const Descriptor file = openAt(at, O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (!file.isOpen())
        return errno == EEXIST ? Attempt() : Failure::CannotCreate;
    if (writeBytes(file, bytes) && putOnDisk(file.get()))
        return Failure::None;
    retried([&] { return systemCalls().unlinkat(at.folder.get(), at.name.constData(), 0); });
    return Failure::WriteError;
}

// Written whole without a name, then named: a failure or a crash leaves no file at all. A file
// of that name made meanwhile is saved onto from the start.
Attempt writeNewFile(const Opened &at, const QByteArray &bytes) {
    const Descriptor fresh = unnamedFile(at, 0666);
    if (!fresh.isOpen())
        return createNamed(at, bytes);
    if (!writeBytes(fresh, bytes) || !putOnDisk(fresh.get()))
        return Failure::WriteError;
    if (!giveName(fresh.get(), at.folder.get(), at.name))
        return errno == EEXIST ? Attempt() : createNamed(at, bytes);
    return putFolderOnDisk(at.folder) ? Failure::None : Failure::WriteError;
}

// A folder whose entries can be added but never removed nor renamed over (chattr +a): a new file
// named in it could neither be put in place nor taken away again.
bool appendOnly(const Descriptor &folder) {
    struct statx status {};
    return retried([&] {
               return systemCalls().statx(folder.get(), "", AT_EMPTY_PATH, 0, &status);
           }) == 0 &&
           (status.stx_attributes_mask & status.stx_attributes & STATX_ATTR_APPEND);
}

// Replaces the file by a new one; nothing where the new one cannot stand in for it, or cannot be
// put in its place (a mount holds the name, EBUSY; the folder keeps its entries, EPERM), so that
// it is written in place instead.
std::optional<Failure> replace(const Opened &at, const Descriptor &old,
                               const struct stat &oldStatus, const QByteArray &bytes) {
    if (appendOnly(at.folder))
        return std::nullopt;
    const Descriptor fresh = unnamedFile(at, 0600);
    if (!fresh.isOpen() || !standsInFor(fresh.get(), old.get(), oldStatus))
        return std::nullopt;
    if (!writeBytes(fresh, bytes) || !putOnDisk(fresh.get()))
        return Failure::WriteError;
    const std::optional<QByteArray> temporary = giveTemporaryName(fresh, at.folder);
    if (!temporary)
        return std::nullopt;
    if (retried([&] {
            return systemCalls().renameat(at.folder.get(), temporary->constData(), at.folder.get(),
                                          at.name.constData());
        }) != 0) {
        const int error = errno;
        retried([&] { return systemCalls().unlinkat(at.folder.get(), temporary->constData(), 0); });
        return error == EBUSY || error == EPERM ? std::nullopt
                                                : std::optional(Failure::CannotCreate);
    }
    return putFolderOnDisk(at.folder) ? Failure::None : Failure::WriteError;
}

// Reserves the new length where the file system can, so that a full disk stops the save before
// anything of the file is overwritten.
bool reserve(const Descriptor &file, qint64 length) {
    return length == 0 ||
           retried([&] {
               return systemCalls().fallocate(file.get(), FALLOC_FL_KEEP_SIZE, 0, length);
           }) == 0 ||
           errno == EOPNOTSUPP || errno == ENOSYS;
}

// Writes the file over as it is, so that it keeps its names, owner, attributes and flags, with
// its old bytes kept aside until the new ones are on disk. A file that lost its name meanwhile
// gets its old bytes back, and the save starts again.
Attempt writeInPlace(const Opened &at, const Descriptor &file, const struct stat &status,
                     const QByteArray &bytes) {
    std::optional<RecoveryCopy> copy = RecoveryCopy::of(file.get(), status.st_size, at.name);
    if (!copy)
        return Failure::CannotCreate;
    if (!reserve(file, bytes.size())) {
        copy->remove();
        return Failure::WriteError;
    }
    struct stat held {};
    const bool written =
        writeBytes(file, bytes) &&
        retried([&] { return systemCalls().ftruncate(file.get(), bytes.size()); }) == 0 &&
        putOnDisk(file.get());
    if (written && stillNamed(at, file, held)) {
        copy->remove();
        return Failure::None;
    }
    // Where the old bytes cannot be written back, the copy stays for the user.
    if (!copy->restore(file.get()))
        return Failure::WriteError;
    copy->remove();
    return written ? Attempt() : Failure::WriteError;
}

// An existing file opened for writing, and for reading where the user may, which a copy of its
// old bytes needs. Opened without waiting, so that a pipe put in its place fails at once.
Descriptor openExisting(const Opened &at, bool &readable) {
    Descriptor file = openAt(at, O_RDWR | O_NONBLOCK);
    readable = file.isOpen();
    if (!readable && errno == EACCES)
        file = openAt(at, O_WRONLY | O_NONBLOCK);
    return file;
}

Attempt writeOnce(const QString &path, const QByteArray &bytes) {
    const std::optional<Opened> at = openResolved(path);
    if (!at)
        return Failure::CannotCreate;
    struct stat status {};
    if (!statusAt(*at, status))
        return errno == ENOENT ? writeNewFile(*at, bytes) : Failure::CannotCreate;
    const auto writable = [](mode_t mode) {
        return S_ISREG(mode) || S_ISCHR(mode) || S_ISBLK(mode);
    };
    // A folder; a pipe or socket, which would wait for a reader; a link put in since.
    if (!writable(status.st_mode))
        return Failure::CannotCreate;
    bool readable = false;
    const Descriptor file = openExisting(*at, readable);
    if (!file.isOpen())
        return errno == ENOENT ? Attempt() : Failure::CannotCreate;
    if (!statusOf(file, status) || !writable(status.st_mode) || systemCalls().isatty(file.get()))
        return Failure::CannotCreate;
    if (!S_ISREG(status.st_mode))
        return writeWhole(file.get(), bytes.constData(), size_t(bytes.size()))
                   ? Failure::None
                   : Failure::WriteError;
    // A replacing save writes no byte of the file held, so it takes no lock and keeps no reader
    // waiting.
    if (!stillNamed(*at, file, status))
        return std::nullopt;
    if (status.st_nlink == 1)
        if (const std::optional<Failure> replaced = replace(*at, file, status, bytes))
            return *replaced;
    // The old bytes cannot be kept from a file the user may not read.
    if (!readable)
        return Failure::CannotCreate;
    // Looked at again once held: another editor may have ended its save of it meanwhile, or
    // another program put another file in its place.
    if (!lockForWriting(file))
        return Failure::CannotCreate;
    if (!stillNamed(*at, file, status))
        return std::nullopt;
    return writeInPlace(*at, file, status, bytes);
}

// One attempt of an open; nothing where the name leads to another file once the lock is held.
std::optional<Read> readOnce(const QString &path, qint64 maximumBytes) {
    const std::optional<Opened> at = openResolved(path);
    struct stat status {};
    // A device is not even opened: a terminal waits for a key, a tape rewinds.
    if (!at || !statusAt(*at, status) || !S_ISREG(status.st_mode))
        return Read{{}, Failure::CannotOpen};
    const Descriptor file = openAt(*at, O_RDONLY | O_NONBLOCK);
    if (!file.isOpen() || !statusOf(file, status) || !S_ISREG(status.st_mode) ||
        !lock(file, F_RDLCK))
        return Read{{}, Failure::CannotOpen};
    if (!stillNamed(*at, file, status))
        return std::nullopt;
    if (status.st_size > maximumBytes)
        return Read{{}, Failure::TooLarge};
    // The size read first, and more where the file has grown, or tells no size (under /proc);
    // at most one byte past what a pane holds.
    const qint64 cap = maximumBytes + 1;
    QByteArray raw(qMin<qint64>(qMax<qint64>(status.st_size + 1, 1 << 16), cap), Qt::Uninitialized);
    qint64 filled = 0;
    for (;;) {
        if (filled == raw.size()) {
            if (filled == cap)
                break;
            raw.resize(qMin(cap, filled * 2));
        }
        const ssize_t count = retried([&] {
            return systemCalls().read(file.get(), raw.data() + filled, size_t(raw.size() - filled));
        });
        if (count < 0)
            return Read{{}, Failure::CannotOpen}; // EAGAIN: the read would wait
        if (count == 0)
            break;
        filled += count;
    }
    raw.truncate(filled);
    return Read{raw, Failure::None};
}

} // namespace

Read read(const QString &path, qint64 maximumBytes) {
    for (int attempt = 0; attempt < attempts; ++attempt)
        if (const std::optional<Read> done = readOnce(path, maximumBytes))
            return *done;
    return {{}, Failure::CannotOpen};
}

Failure write(const QString &path, const QByteArray &bytes) {
    for (int attempt = 0; attempt < attempts; ++attempt)
        if (const Attempt done = writeOnce(path, bytes))
            return *done;
    return Failure::CannotCreate;
}

} // namespace PosixTextFile
