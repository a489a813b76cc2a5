#include "RecoveryCopy.h"

#include <QList>
#include <QRandomGenerator>

#include <climits>
#include <ctime>
#include <fcntl.h>
#include <pwd.h>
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

// The text of the link by that name in the folder.
std::optional<QByteArray> linkText(int folder, const QByteArray &name) {
    QByteArray target(PATH_MAX, Qt::Uninitialized);
    const ssize_t length = retried([&] {
        return systemCalls().readlinkat(folder, name.constData(), target.data(), target.size());
    });
    if (length <= 0 || length == target.size())
        return std::nullopt;
    target.truncate(length);
    return target;
}

// The folder at the path, made where it is missing, and kept to its owner alone; not open where
// another user could have a say in it: every folder on its way must belong to the running user or
// root, a link on its way too (with its own folder), and a missing folder is made only in one of
// the running user's own, so that root started with a user's HOME neither makes nor changes
// anything of that user's, nor follows a link the user set.
Descriptor openFolderAt(const QByteArray &path) {
    const uid_t user = systemCalls().geteuid();
    const auto trusted = [&](uid_t owner) { return owner == user || owner == 0; };
    QList<QByteArray> parts = path.split('/'); // the first empty: the path starts at the root
    Descriptor at;
    struct stat folder {};
    // Links followed and folders made, no more of them than the system follows links.
    for (int turns = 0; !parts.isEmpty();) {
        const QByteArray part = parts.takeFirst();
        if (part.isEmpty()) {
            if (at.isOpen())
                continue;
            at = Descriptor(retried(
                [&] { return systemCalls().open("/", O_PATH | O_DIRECTORY | O_CLOEXEC, 0); }));
        } else {
            struct stat entry {};
            if (retried([&] {
                    return systemCalls().fstatat(at.get(), part.constData(), &entry,
                                                 AT_SYMLINK_NOFOLLOW);
                }) != 0) {
                if (errno != ENOENT || folder.st_uid != user || ++turns > 40 ||
                    (retried([&] {
                         return systemCalls().mkdirat(at.get(), part.constData(), folderMode);
                     }) != 0 &&
                     errno != EEXIST))
                    return {};
                parts.prepend(part);
                continue;
            }
            if (S_ISLNK(entry.st_mode)) {
                const std::optional<QByteArray> target = linkText(at.get(), part);
                if (!trusted(entry.st_uid) || ++turns > 40 || !target)
                    return {};
                if (target->startsWith('/'))
                    at.reset();
                parts = target->split('/') + parts;
                continue;
            }
            at = Descriptor(retried([&] {
                return systemCalls().openat(at.get(), part.constData(),
                                            O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, 0);
            }));
        }
        if (!at.isOpen() || retried([&] { return systemCalls().fstat(at.get(), &folder); }) != 0 ||
            !trusted(folder.st_uid))
            return {};
    }
    if (!at.isOpen() || folder.st_uid != user)
        return {};
    Descriptor opened(retried([&] {
        return systemCalls().openat(at.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    }));
    if (!opened.isOpen() ||
        ((folder.st_mode & 07777) != folderMode &&
         retried([&] { return systemCalls().fchmod(opened.get(), folderMode); }) != 0))
        return {};
    return opened;
}

// A new copy in the folder. It has no name until it is written whole, so that no copy ever
// holds less; where the file system makes no file without a name (NFS, FUSE), it has one of its
// own meanwhile (".dualpad-…"), which goes once the copy has its real name, or on a failure.
class NewCopy {
public:
    explicit NewCopy(int folder)
        : folder_(folder) {
        file_ = Descriptor(retried([&] {
            return systemCalls().openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, copyMode);
        }));
        for (int attempt = 0;
             !file_.isOpen() && (errno == EOPNOTSUPP || errno == EISDIR) && attempt < 100;
             ++attempt) {
            const QByteArray name =
                ".dualpad-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
            file_ = Descriptor(retried([&] {
                return systemCalls().openat(folder, name.constData(),
                                            O_CREAT | O_EXCL | O_NOFOLLOW | O_RDWR | O_CLOEXEC,
                                            copyMode);
            }));
            if (file_.isOpen())
                temporaryName_ = name;
            else if (errno == EEXIST)
                errno = EOPNOTSUPP; // another name
        }
        // The mode again, past any access list the folder would hand down.
        if (file_.isOpen() &&
            retried([&] { return systemCalls().fchmod(file_.get(), copyMode); }) != 0)
            file_.reset();
    }
    ~NewCopy() {
        if (!temporaryName_.isEmpty())
            retried([&] { return systemCalls().unlinkat(folder_, temporaryName_.constData(), 0); });
    }
    NewCopy(const NewCopy &) = delete;
    NewCopy &operator=(const NewCopy &) = delete;

    int get() const { return file_.get(); }
    bool isOpen() const { return file_.isOpen(); }
    Descriptor take() { return std::move(file_); }

    // Puts the copy on disk and gives it the first free name after `fileName` and the time.
    std::optional<QByteArray> name(const QByteArray &fileName);

private:
    int folder_;
    Descriptor file_;
    QByteArray temporaryName_;
};

// The time as "20261225-175000", through the C library alone: a text kept while the program
// ends in exit() is named after Qt's time zone data has gone.
QByteArray localTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char formatted[32] = {};
    if (!::localtime_r(&now, &local) ||
        std::strftime(formatted, sizeof formatted, "%Y%m%d-%H%M%S", &local) == 0)
        return {};
    return formatted;
}

// A new copy's name, from the file's name (shortened to leave room, at the start of a
// character: names reach the system as UTF-8) and the time.
QByteArray copyName(const QByteArray &fileName, int attempt) {
    qsizetype length = qMin<qsizetype>(fileName.size(), 200);
    while (length > 0 && length < fileName.size() && (uchar(fileName[length]) & 0xc0) == 0x80)
        --length;
    QByteArray name = fileName.left(length) + '~' + localTime();
    return attempt == 0 ? name : name + '-' + QByteArray::number(attempt);
}

std::optional<QByteArray> NewCopy::name(const QByteArray &fileName) {
    if (!putOnDisk(file_.get()))
        return std::nullopt;
    return giveFreeName(file_.get(), folder_,
                        [&](int attempt) { return copyName(fileName, attempt); });
}

// Where the recovery folder may be, in the order it is looked for.
QList<QByteArray> folderPaths() {
    QList<QByteArray> paths;
    const QByteArray state = qgetenv("XDG_STATE_HOME");
    if (state.startsWith('/'))
        paths << state + "/dualpad";
    const QByteArray home = qgetenv("HOME");
    if (home.startsWith('/'))
        paths << home + "/.local/state/dualpad";
    if (const passwd *account = ::getpwuid(systemCalls().geteuid());
        account && account->pw_dir[0] == '/')
        paths << QByteArray(account->pw_dir) + "/.local/state/dualpad";
    return paths;
}

// Keeps the bytes whole in a copy of their own in the folder; its name, or nothing.
std::optional<QByteArray> keepIn(const Descriptor &folder, const QByteArray &bytes,
                                 const QByteArray &name) {
    NewCopy copy(folder.get());
    if (!copy.isOpen() || !writeWhole(copy.get(), bytes.constData(), size_t(bytes.size()), 0))
        return std::nullopt;
    const std::optional<QByteArray> keptName = copy.name(name);
    if (!keptName || !putOnDisk(folder.get()))
        return std::nullopt;
    return keptName;
}

} // namespace

RecoveryCopy::RecoveryCopy(Descriptor folder, Descriptor copy, QByteArray name, off_t length)
    : folder_(std::move(folder))
    , copy_(std::move(copy))
    , name_(std::move(name))
    , length_(length) {}

Descriptor RecoveryCopy::openFolder() {
    for (const QByteArray &path : folderPaths())
        if (Descriptor folder = openFolderAt(path); folder.isOpen())
            return folder;
    return {};
}

std::optional<RecoveryCopy> RecoveryCopy::of(int file, off_t length, const QByteArray &fileName) {
    Descriptor folder = openFolder();
    if (!folder.isOpen())
        return std::nullopt;
    std::optional<QByteArray> name;
    Descriptor named;
    {
        NewCopy copy(folder.get());
        if (!copy.isOpen() || !copyBytes(file, copy.get(), length) || !(name = copy.name(fileName)))
            return std::nullopt;
        named = copy.take();
    }
    RecoveryCopy made(std::move(folder), std::move(named), *name, length);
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

std::optional<QByteArray> RecoveryCopy::keep(const QByteArray &bytes, const QByteArray &name) {
    // A folder that cannot take the text whole (a full disk) leaves it to the next: the program
    // is about to end, and a text kept nowhere is lost.
    for (const QByteArray &path : folderPaths()) {
        const Descriptor folder = openFolderAt(path);
        if (!folder.isOpen())
            continue;
        const std::optional<QByteArray> keptName = keepIn(folder, bytes, name);
        if (!keptName)
            continue;
        // Where it went, as the system names the folder now.
        const std::optional<QByteArray> folderPath =
            linkText(AT_FDCWD, "/proc/self/fd/" + QByteArray::number(folder.get()));
        return folderPath ? *folderPath + '/' + *keptName : *keptName;
    }
    return std::nullopt;
}
