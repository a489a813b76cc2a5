#include "EditorTextFile.h"

#include <QFile>

#include <bitset>
#include <cstring>
#include <new>

#ifdef Q_OS_UNIX
#include "PosixTextFile.h"
#include "RecoveryCopy.h"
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

#ifdef Q_OS_UNIX
QString messageOf(PosixTextFile::Failure failure, const QString &path) {
    switch (failure) {
    case PosixTextFile::Failure::None:
        break;
    case PosixTextFile::Failure::CannotOpen:
        return cannotOpen(path);
    case PosixTextFile::Failure::CannotCreate:
        return cannotCreate(path);
    case PosixTextFile::Failure::WriteError:
        return writeError();
    case PosixTextFile::Failure::TooLarge:
        return tooLargeMessage();
    }
    return {};
}
#else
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
#endif

} // namespace

QString tooLargeMessage() {
    return QStringLiteral("文字列の大きさが メモ の制限を越えました");
}

namespace {
// Whether the bytes are in shape at a glance, in one pass that never branches on them: every CR
// before an LF, every LF after a CR, and no CR or LF after a byte of 0x80 or more, which could be
// a lead byte (where every lead byte is). Most files are; the others take the rules' own way.
bool plainlyInShape(const unsigned char *data, qsizetype size) {
    if (size == 0)
        return true;
    if (data[size - 1] == '\r' || data[0] == '\n')
        return false;
    // Eight bytes at a time: bit 7 of each byte of the masks says what that byte is.
    constexpr quint64 ones = 0x0101010101010101;
    constexpr quint64 high = ones * 0x80;
    const auto equal = [](quint64 word, unsigned char byte) {
        const quint64 other = word ^ (ones * byte);
        return ~(((other & ~high) + ~high) | other) & high;
    };
    const auto odd = [&](quint64 before, quint64 word) {
        const quint64 lineFeed = equal(word, '\n');
        return (equal(before, '\r') ^ lineFeed) | ((equal(word, '\r') | lineFeed) & before & high);
    };
    qsizetype at = 1;
    for (; at + 8 <= size; at += 8) {
        quint64 before;
        quint64 word;
        std::memcpy(&before, data + at - 1, 8);
        std::memcpy(&word, data + at, 8);
        if (odd(before, word))
            return false;
    }
    for (; at < size; ++at) {
        if (odd(data[at - 1], data[at]) & 0x80)
            return false;
    }
    return true;
}
} // namespace

namespace {
// The rules themselves, for the text up to end (its first NUL). Kept out of its caller, whose
// check for a file in shape would otherwise cost its loops a third of their speed.
Q_NEVER_INLINE QByteArray applyRulesByteByByte(const QByteArray &raw, qsizetype end,
                                const std::bitset<256> &leadBytes) {
    const auto *data = reinterpret_cast<const unsigned char *>(raw.constData());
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
} // namespace

QByteArray applyReadingRules(const QByteArray &raw, const CodePage &codePage) {
    const auto *data = reinterpret_cast<const unsigned char *>(raw.constData());
    const auto *nul = static_cast<const unsigned char *>(std::memchr(data, 0, raw.size()));
    const qsizetype end = nul ? nul - data : raw.size();
    if ((codePage.leadBytes() << 128).none() && plainlyInShape(data, end))
        return end == raw.size() ? raw : raw.left(end);
    return applyRulesByteByByte(raw, end, codePage.leadBytes());
}


namespace {

ReadResult readWithin(const QString &path, const CodePage &codePage) {
#ifdef Q_OS_UNIX
    const PosixTextFile::Read file = PosixTextFile::read(path, maximumBytes);
    if (file.failure != PosixTextFile::Failure::None)
        return {{}, messageOf(file.failure, path)};
    const QByteArray &raw = file.raw;
#else
    QFile file;
    if (!WindowsFile::openForReading(file, path))
        return {{}, cannotOpen(path)};
    if (!file.isSequential() && file.size() > maximumBytes)
        return {{}, tooLargeMessage()};
    const QByteArray raw = readCapped(file);
    if (file.error() != QFileDevice::NoError)
        return {{}, cannotOpen(path)};
#endif
    if (raw.size() > maximumBytes)
        return {{}, tooLargeMessage()};
    QByteArray bytes = applyReadingRules(raw, codePage);
    if (bytes.size() > maximumBytes)
        return {{}, tooLargeMessage()};
    return {bytes, {}};
}

} // namespace

// A file the memory left cannot hold is refused as one larger than a pane holds.
ReadResult read(const QString &path, const CodePage &codePage) {
    try {
        return readWithin(path, codePage);
    } catch (const std::bad_alloc &) {
        return {{}, tooLargeMessage()};
    }
}

QString write(const QString &path, const QByteArray &bytes) {
#ifdef Q_OS_UNIX
    return messageOf(PosixTextFile::write(path, bytes), path);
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

std::optional<QString> keepUnsaved(const QByteArray &bytes, const QString &name) {
#ifdef Q_OS_UNIX
    if (const std::optional<QByteArray> kept = RecoveryCopy::keep(bytes, QFile::encodeName(name)))
        return QFile::decodeName(*kept);
#else
    Q_UNUSED(bytes);
    Q_UNUSED(name);
#endif
    return std::nullopt;
}

} // namespace EditorTextFile
