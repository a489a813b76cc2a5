#include "RecoveryCopy.h"

#include <QDateTime>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr mode_t folderMode = 0700;
constexpr mode_t copyMode = 0600;

// Copies `length` bytes between two regular files, from their starts.
bool copyBytes(int from, int to, off_t length) {
    QByteArray buffer(qMin<off_t>(length, 1 << 20), Qt::Uninitialized);
    for (off_t done = 0; done < length;) {
        const ssize_t count = retried([&] {
            return systemCalls().pread(from, buffer.data(),
                                       size_t(qMin<off_t>(buffer.size(), length - done)), done);
        });
        if (count <= 0)
            return false; // a file cut short meanwhile has no old bytes left to keep
        if (!writeWhole(to, buffer.constData(), size_t(count), done))
            return false;
        done += count;
    }
    return true;
}

// The folder, made where it is missing, and kept to its owner alone.
Descriptor openFolder() {
    const QByteArray path = RecoveryCopy::folderPath();
    if (path.isEmpty())
        return {};
    for (qsizetype slash = path.indexOf('/', 1); slash != -1; slash = path.indexOf('/', slash + 1))
        retried([&] { return systemCalls().mkdir(path.left(slash).constData(), folderMode); });
    retried([&] { return systemCalls().mkdir(path.constData(), folderMode); });
    Descriptor folder(retried([&] {
        return systemCalls().open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC,
                                  0);
    }));
    struct stat status {};
    if (!folder.isOpen() ||
        retried([&] { return systemCalls().fstat(folder.get(), &status); }) != 0 ||
        status.st_uid != systemCalls().geteuid())
        return {};
    if ((status.st_mode & 07777) != folderMode &&
        retried([&] { return systemCalls().fchmod(folder.get(), folderMode); }) != 0)
        return {};
    return folder;
}

// A new copy's name, from the file's name (shortened to leave room) and the time.
QByteArray copyName(const QByteArray &fileName, int attempt) {
    QByteArray name = fileName.left(200) + '~' +
                      QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss").toLatin1();
    return attempt == 0 ? name : name + '-' + QByteArray::number(attempt);
}

} // namespace

RecoveryCopy::RecoveryCopy(Descriptor folder, Descriptor copy, QByteArray name, off_t length)
    : folder_(std::move(folder))
    , copy_(std::move(copy))
    , name_(std::move(name))
    , length_(length) {}

QByteArray RecoveryCopy::folderPath() {
    const QByteArray state = qgetenv("XDG_STATE_HOME");
    if (state.startsWith('/'))
        return state + "/dualpad";
    const QByteArray home = qgetenv("HOME");
    return home.startsWith('/') ? home + "/.local/state/dualpad" : QByteArray();
}

std::optional<RecoveryCopy> RecoveryCopy::of(int file, off_t length, const QByteArray &fileName) {
    Descriptor folder = openFolder();
    if (!folder.isOpen())
        return std::nullopt;
    // Written without a name and named once whole, so that no copy ever holds less.
    Descriptor copy(retried([&] {
        return systemCalls().openat(folder.get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, copyMode);
    }));
    // The mode again, past any access list the folder would hand down.
    if (!copy.isOpen() ||
        retried([&] { return systemCalls().fchmod(copy.get(), copyMode); }) != 0 ||
        !copyBytes(file, copy.get(), length) || !putOnDisk(copy.get()))
        return std::nullopt;
    const std::optional<QByteArray> name = giveFreeName(
        copy.get(), folder.get(), [&](int attempt) { return copyName(fileName, attempt); });
    if (!name)
        return std::nullopt;
    RecoveryCopy made(std::move(folder), std::move(copy), *name, length);
    if (putOnDisk(made.folder_.get()))
        return made;
    made.remove();
    return std::nullopt;
}

bool RecoveryCopy::restore(int file) const {
    return copyBytes(copy_.get(), file, length_) &&
           retried([&] { return systemCalls().ftruncate(file, length_); }) == 0 && putOnDisk(file);
}

void RecoveryCopy::remove() {
    retried([&] { return systemCalls().unlinkat(folder_.get(), name_.constData(), 0); });
    copy_.reset();
}
