#include "EditorTextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <bitset>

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

std::bitset<256> leadBytesOf(const CodePage &codePage) {
    std::bitset<256> leadBytes;
    for (int byte = 0; byte < 256; ++byte)
        leadBytes[byte] = codePage.isLeadByte(byte);
    return leadBytes;
}

// Reads at most maximumBytes + 1 bytes, so that a larger file, or an endless device, is known
// to be too large without holding more.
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

} // namespace

QByteArray applyReadingRules(const QByteArray &raw, const CodePage &codePage) {
    const std::bitset<256> leadBytes = leadBytesOf(codePage);
    const auto *data = reinterpret_cast<const unsigned char *>(raw.constData());
    const qsizetype size = raw.size();

    // First the end of the text and the number of line breaks that need a byte more, so that
    // a file already in shape comes back as it is, without a copy.
    qsizetype end = size;
    qsizetype added = 0;
    for (qsizetype at = 0; at < size;) {
        const unsigned char byte = data[at];
        if (byte == 0) {
            end = at;
            break;
        }
        if (leadBytes[byte]) {
            if (at + 1 < size && data[at + 1] == 0) {
                end = at + 1;
                break;
            }
            at += 2;
        } else if (byte == '\r' && at + 1 < size && data[at + 1] == '\n') {
            at += 2;
        } else {
            added += byte == '\r' || byte == '\n';
            ++at;
        }
    }
    if (added == 0)
        return end == size ? raw : raw.left(end);

    QByteArray text(end + added, Qt::Uninitialized);
    char *out = text.data();
    for (qsizetype at = 0; at < end;) {
        const unsigned char byte = data[at];
        if (leadBytes[byte]) {
            *out++ = char(byte);
            if (at + 1 < end)
                *out++ = char(data[at + 1]);
            at += 2;
        } else if (byte == '\r' || byte == '\n') {
            *out++ = '\r';
            *out++ = '\n';
            at += byte == '\r' && at + 1 < end && data[at + 1] == '\n' ? 2 : 1;
        } else {
            *out++ = char(byte);
            ++at;
        }
    }
    return text;
}

ReadResult read(const QString &path, const CodePage &codePage) {
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {{}, cannotOpen(path)};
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
    QSaveFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::WriteOnly))
        return cannotCreate(path);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return writeError();
    }
    if (!file.commit())
        return file.error() == QFileDevice::RenameError ? cannotCreate(path) : writeError();
    return {};
}

} // namespace EditorTextFile
