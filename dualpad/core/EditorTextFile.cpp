#include "EditorTextFile.h"

#include <QFile>
#include <QSaveFile>

#include <bitset>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#else
#include "WindowsFile.h"
#endif

namespace EditorTextFile {
namespace {

QString cannotOpen(const QString &path) {
    return QStringLiteral("ファイル ") + path + QStringLiteral(" は開けません");
}

QString cannotCreate(const QString &path) {
    return QStringLiteral("ファイル ") + path + QStringLiteral(" を作成できません");
}

QString writeError() {
    return QStringLiteral("ストリームへの書き込みエラー");
}

QString tooLarge() {
    return QStringLiteral("文字列の大きさが メモ の制限を越えました");
}

// Reads at most maximumBytes + 1 bytes, so that a larger file, or one whose size the system
// does not know (those under /proc, a device), is known to be too large without holding more.
QByteArray readCapped(QFile &file) {
    const qint64 cap = maximumBytes + 1;
    QByteArray bytes = file.read(file.isSequential() ? 0 : qMin(file.size() + 1, cap));
    while (bytes.size() < cap) {
        const QByteArray chunk = file.read(qMin<qint64>(1 << 16, cap - bytes.size()));
        if (chunk.isEmpty())
            break;
        bytes.append(chunk);
    }
    return bytes;
}

// Writes all the bytes through a save file and commits it.
QString saveThrough(QSaveFile &file, const QString &path, const QByteArray &bytes) {
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return writeError();
    }
    if (!file.commit())
        return file.error() == QFileDevice::RenameError ? cannotCreate(path) : writeError();
    return {};
}

#ifdef Q_OS_UNIX

// Qt gives file names to the system as UTF-8. A name that does not come back from its bytes
// (a lone surrogate, a NUL that ends the name early) would reach another file, and so would one
// holding the replacement mark, which stands for bytes that no name was decoded from.
bool namesItsOwnFile(const QString &path) {
    return !path.contains(QChar(0)) && !path.contains(QChar::ReplacementCharacter) &&
           QFile::decodeName(QFile::encodeName(path)) == path;
}

bool clearNonBlocking(int descriptor) {
    const int flags = ::fcntl(descriptor, F_GETFL);
    return flags != -1 && ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != -1;
}

// Only a regular file is read, once links are followed: a terminal waits for a key, a device
// may never end, and opening a pipe waits for a writer. The name is looked at before opening,
// so that no device is opened at all, and the opened file again, which is opened without
// waiting, in case the name changed in between.
bool openRegularFile(QFile &file, const QString &path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    if (!namesItsOwnFile(path) || ::stat(name.constData(), &status) != 0 ||
        !S_ISREG(status.st_mode))
        return false;
    const int descriptor = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) ||
        !clearNonBlocking(descriptor) ||
        !file.open(descriptor, QIODevice::ReadOnly | QIODevice::Unbuffered,
                   QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return false;
    }
    return true;
}

// Replacing a file by a new one keeps it whole if the save fails, but keeps nothing else of it:
// its other names, its extended attributes (access lists among them), what a device or pipe is.
bool mayBeReplaced(const QByteArray &name, const struct stat &status) {
    return S_ISREG(status.st_mode) && status.st_nlink == 1 &&
           ::listxattr(name.constData(), nullptr, 0) <= 0;
}

// The new file takes the old one's owner, group and mode, or the old one is not replaced.
bool takeOver(int descriptor, const struct stat &old) {
    struct stat taken {};
    return ::fchown(descriptor, old.st_uid, old.st_gid) == 0 &&
           ::fchmod(descriptor, old.st_mode & 07777) == 0 && ::fstat(descriptor, &taken) == 0 &&
           taken.st_uid == old.st_uid && taken.st_gid == old.st_gid &&
           (taken.st_mode & 07777) == (old.st_mode & 07777);
}

// Empties the file and writes it again, as it is: a device stays a device, a file keeps its
// names, owner and attributes. Opened without waiting, so that a pipe fails at once.
QString writeInPlace(const QString &path, const QByteArray &bytes) {
    const int descriptor = ::open(QFile::encodeName(path).constData(),
                                  O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (descriptor < 0)
        return cannotCreate(path);
    QFile file;
    struct stat status {};
    if (!file.open(descriptor, QIODevice::WriteOnly | QIODevice::Unbuffered,
                   QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return cannotCreate(path);
    }
    const bool regular = ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
    if ((!regular && !S_ISCHR(status.st_mode) && !S_ISBLK(status.st_mode)) ||
        !clearNonBlocking(descriptor) || (regular && ::ftruncate(descriptor, 0) != 0))
        return cannotCreate(path);
    // A file that cannot be synced (those under /proc) has taken the bytes all the same.
    if (file.write(bytes) != bytes.size() ||
        (regular && ::fsync(descriptor) != 0 && errno != EINVAL))
        return writeError();
    return {};
}

#endif

} // namespace

QByteArray applyReadingRules(const QByteArray &raw, const CodePage &codePage) {
    const std::bitset<256> &leadBytes = codePage.leadBytes();
    const auto *data = reinterpret_cast<const unsigned char *>(raw.constData());
    const auto *nul = static_cast<const unsigned char *>(std::memchr(data, 0, raw.size()));
    const qsizetype end = nul ? nul - data : raw.size();
    // A byte that is no lead byte always ends a character, so a byte is the trail of a lead
    // byte exactly when an odd number of lead bytes runs up to it.
    const auto isTrail = [&](qsizetype at) {
        qsizetype leads = 0;
        while (at - leads > 0 && leadBytes[data[at - leads - 1]])
            ++leads;
        return leads % 2 == 1;
    };
    const auto isLoneBreak = [&](qsizetype at) {
        if (isTrail(at))
            return false;
        if (data[at] == '\r')
            return at + 1 == end || data[at + 1] != '\n';
        return at == 0 || data[at - 1] != '\r' || isTrail(at - 1);
    };

    // Calls found(position) for each lone CR or LF, in order.
    const auto forEachLoneBreak = [&](auto found) {
        const auto next = [&](qsizetype from, char byte) {
            const void *at = std::memchr(data + from, byte, end - from);
            return at ? static_cast<const unsigned char *>(at) - data : end;
        };
        qsizetype carriageReturn = next(0, '\r');
        qsizetype lineFeed = next(0, '\n');
        while (carriageReturn < end || lineFeed < end) {
            const qsizetype at = std::min(carriageReturn, lineFeed);
            if (isLoneBreak(at))
                found(at);
            if (at == carriageReturn)
                carriageReturn = next(at + 1, '\r');
            else
                lineFeed = next(at + 1, '\n');
        }
    };

    // First count, so that a file already in shape comes back as it is, without a copy.
    qsizetype loneBreaks = 0;
    forEachLoneBreak([&](qsizetype) { ++loneBreaks; });
    if (loneBreaks == 0)
        return end == raw.size() ? raw : raw.left(end);

    QByteArray text;
    text.reserve(end + loneBreaks);
    qsizetype done = 0;
    forEachLoneBreak([&](qsizetype at) {
        text.append(raw.constData() + done, at - done).append("\r\n");
        done = at + 1;
    });
    text.append(raw.constData() + done, end - done);
    return text;
}

ReadResult read(const QString &path, const CodePage &codePage) {
#ifdef Q_OS_UNIX
    QFile file;
    if (!openRegularFile(file, path))
        return {{}, cannotOpen(path)};
#else
    QFile file;
    if (!WindowsFile::openForReading(file, path))
        return {{}, cannotOpen(path)};
#endif
    if (!file.isSequential() && file.size() > maximumBytes)
        return {{}, tooLarge()};
    const QByteArray raw = readCapped(file);
    if (file.error() != QFileDevice::NoError)
        return {{}, cannotOpen(path)};
    if (raw.size() > maximumBytes)
        return {{}, tooLarge()};
    QByteArray bytes = applyReadingRules(raw, codePage);
    if (bytes.size() > maximumBytes)
        return {{}, tooLarge()};
    return {bytes, {}};
}

QString write(const QString &path, const QByteArray &bytes) {
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    if (!namesItsOwnFile(path))
        return cannotCreate(path);
    const bool exists = ::stat(name.constData(), &status) == 0;
    // Opening a pipe or socket for writing waits for a reader.
    if (exists && (S_ISDIR(status.st_mode) || S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode)))
        return cannotCreate(path);
    if (!exists || mayBeReplaced(name, status)) {
        QSaveFile file(path);
        if (file.open(QIODevice::WriteOnly) && (!exists || takeOver(file.handle(), status)))
            return saveThrough(file, path, bytes);
        // A folder that takes no new file, or an owner the new file cannot be given: the new
        // file goes with the save file, and the old one is written in place.
    }
    return writeInPlace(path, bytes);
#else
    switch (WindowsFile::write(path, bytes)) {
    case WindowsFile::WriteOutcome::Written:
        return {};
    case WindowsFile::WriteOutcome::CannotCreate:
        return cannotCreate(path);
    case WindowsFile::WriteOutcome::WriteError:
        break;
    }
    return writeError();
#endif
}

} // namespace EditorTextFile
