#pragma once

#include "JapaneseText.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QString>

#include <algorithm>

// Texts of one shape for the benchmarks, in code page 932: the same kind of characters cut into
// lines of a given length, or no characters at all, only line breaks.
namespace TextShapes {

inline qsizetype characterLength(const QByteArray &bytes, qsizetype at) {
    const auto lead = uchar(bytes[at]);
    return (lead >= 0x81 && lead <= 0x9f) || lead >= 0xe0 ? 2 : 1;
}

// Lower-case words of 2 to 9 letters between spaces, all on one line.
inline QByteArray asciiText(qint64 size) {
    QRandomGenerator random(80);
    QByteArray bytes;
    bytes.reserve(size + 10);
    while (bytes.size() < size) {
        for (int letters = random.bounded(2, 10); letters > 0; --letters)
            bytes.append(char(random.bounded('a', 'z' + 1)));
        bytes.append(' ');
    }
    return bytes;
}

// Cuts a text of one line into lines of `width` characters, or of `width` bytes where
// inBytes (a line never ends inside a character), CR LF between them, and stops before the
// result would be larger than `size`.
inline QByteArray inLines(const QByteArray &line, qsizetype width, bool inBytes, qint64 size) {
    QByteArray lines;
    lines.reserve(std::min<qint64>(size, line.size() + 2 * (line.size() / width + 1)));
    qsizetype column = 0;
    for (qsizetype at = 0; at < line.size();) {
        const qsizetype length = characterLength(line, at);
        const qsizetype taken = inBytes ? length : 1;
        const bool breaks = column + taken > width;
        if (lines.size() + length + (breaks ? 2 : 0) > size)
            break;
        if (breaks) {
            lines.append("\r\n");
            column = 0;
        }
        lines.append(line.constData() + at, length);
        column += taken;
        at += length;
    }
    return lines;
}

// The shapes by name: "breaks" (nothing but line breaks), "columns-ja" (Japanese in lines of 80
// bytes, as 80 columns show them), and "lineN-ja", "lineN-ascii" (lines of N characters, N = 1,
// 80, 10k or 1M) and "oneline-ja", "oneline-ascii". Empty for an unknown name.
inline QByteArray shape(const QString &name, qint64 size) {
    if (name == QLatin1String("breaks")) {
        QByteArray bytes;
        bytes.reserve(size);
        while (bytes.size() + 2 <= size)
            bytes.append("\r\n");
        return bytes;
    }
    const bool japanese = name.endsWith(QLatin1String("-ja"));
    if (!japanese && !name.endsWith(QLatin1String("-ascii")))
        return {};
    const QByteArray line = japanese ? japaneseText(size, false) : asciiText(size);
    const QString kind = name.section(u'-', 0, 0);
    if (kind == QLatin1String("columns"))
        return inLines(line, 80, true, size);
    if (kind == QLatin1String("oneline"))
        return inLines(line, line.size(), false, size);
    const QString width = kind.mid(4);
    if (!kind.startsWith(QLatin1String("line")) || width.isEmpty())
        return {};
    const qsizetype factor = width.endsWith(u'M') ? 1'000'000 : width.endsWith(u'k') ? 1000 : 1;
    const qsizetype count = (factor == 1 ? width : width.chopped(1)).toLongLong();
    return count > 0 ? inLines(line, count * factor, false, size) : QByteArray();
}

} // namespace TextShapes
