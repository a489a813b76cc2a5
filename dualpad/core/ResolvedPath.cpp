#include "ResolvedPath.h"

#include <cstdlib>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

namespace {

// The most links one path may pass through: Linux's limit, where the system does not say.
int linkLimit() {
    const long limit = systemCalls().sysconf(_SC_SYMLOOP_MAX);
    return limit > 0 ? int(limit) : 40;
}

QByteArray joined(const QByteArray &folder, const QByteArray &name) {
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// Whether the system reaches the same file by both paths, or finds neither. A link under /proc
// leads to what its process has open, or into the folders of its mount namespace, which its text
// does not say; a path through one is refused.
bool sameFile(const QByteArray &path, const QByteArray &resolved, int resolvedFlags) {
    struct stat byPath {};
    struct stat byResolution {};
    const bool found =
        retried([&] { return systemCalls().fstatat(AT_FDCWD, path.constData(), &byPath, 0); }) == 0;
    const bool resolvedFound = retried([&] {
                                   return systemCalls().fstatat(AT_FDCWD, resolved.constData(),
                                                                &byResolution, resolvedFlags);
                               }) == 0;
    if (found == resolvedFound &&
        (!found || (byPath.st_dev == byResolution.st_dev && byPath.st_ino == byResolution.st_ino)))
        return true;
    errno = ENOENT;
    return false;
}

std::optional<QByteArray> realFolder(const QByteArray &path) {
    char *real = retried([&] { return systemCalls().realpath(path.constData(), nullptr); });
    if (!real)
        return std::nullopt;
    QByteArray folder(real);
    std::free(real);
    if (!sameFile(path, folder, 0))
        return std::nullopt;
    return folder;
}

std::optional<QByteArray> linkTarget(const QByteArray &path) {
    QByteArray target(PATH_MAX, Qt::Uninitialized);
    const ssize_t length = retried(
        [&] { return systemCalls().readlink(path.constData(), target.data(), target.size()); });
    if (length < 0)
        return std::nullopt;
    if (length == target.size()) {
        errno = ENAMETOOLONG;
        return std::nullopt;
    }
    target.truncate(length);
    return target;
}

// The links followed by their text.
std::optional<ResolvedPath> followed(const QByteArray &path) {
    QByteArray remaining = path;
    const int limit = linkLimit();
    for (int links = 0;; ++links) {
        if (remaining.isEmpty()) {
            errno = ENOENT;
            return std::nullopt;
        }
        const qsizetype slash = remaining.lastIndexOf('/');
        const QByteArray name = remaining.mid(slash + 1);
        if (name.isEmpty() || name == "." || name == "..") {
            const std::optional<QByteArray> folder = realFolder(remaining);
            return folder ? std::optional(ResolvedPath{*folder, "."}) : std::nullopt;
        }
        const std::optional<QByteArray> folder = realFolder(slash < 0    ? QByteArray(".")
                                                            : slash == 0 ? "/"
                                                                         : remaining.left(slash));
        if (!folder)
            return std::nullopt;
        const QByteArray full = joined(*folder, name);
        struct stat status {};
        if (retried([&] {
                return systemCalls().fstatat(AT_FDCWD, full.constData(), &status,
                                             AT_SYMLINK_NOFOLLOW);
            }) != 0)
            return errno == ENOENT ? std::optional(ResolvedPath{*folder, name}) : std::nullopt;
        if (!S_ISLNK(status.st_mode))
            return ResolvedPath{*folder, name};
        if (links == limit) {
            errno = ELOOP;
            return std::nullopt;
        }
        const std::optional<QByteArray> target = linkTarget(full);
        if (!target)
            return std::nullopt;
        remaining = target->startsWith('/') ? *target : joined(*folder, *target);
    }
}

} // namespace

std::optional<ResolvedPath> ResolvedPath::of(const QByteArray &path) {
    std::optional<ResolvedPath> resolved = followed(path);
    if (resolved && resolved->name != "." &&
        !sameFile(path, joined(resolved->folder, resolved->name), AT_SYMLINK_NOFOLLOW))
        return std::nullopt;
    return resolved;
}

Descriptor ResolvedPath::openFolder() const {
    Descriptor opened(retried([&] {
        return systemCalls().open(folder.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC,
                                  0);
    }));
    if (!opened.isOpen())
        return opened;
    // The system names the folder it opened; where it has no such names (no /proc), the
    // folder is taken as resolved.
    const std::optional<QByteArray> opening =
        linkTarget("/proc/self/fd/" + QByteArray::number(opened.get()));
    if (opening && *opening != folder) {
        errno = ENOENT;
        return {};
    }
    return opened;
}
