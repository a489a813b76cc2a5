#include "ExactText.h"

#include "CodePageTable.h"
#include "Iconv.h"

#include <cerrno>

namespace ExactText {
namespace {

using Kind = CodePageTable::Kind;

constexpr bool isHeldAsIs(char32_t character) {
    return character != u'\r' && character != u'\n' && character != 0x2029 && character != 0xFDD0 &&
           character != 0xFDD1 && character != 0xFFFC;
}

bool isBreak(char16_t unit) {
    return unit == u'\n' || unit == 0x2029;
}

// Code pages of one- and two-byte codes go through the table derived from the converter.
class TableDecoder {
public:
    TableDecoder(const QByteArray &bytes, const CodePageTable &table)
        : bytes_(bytes)
        , table_(table) {
        for (int byte = 0; byte < 256; ++byte)
            leadBytes_[byte] = table.isLeadByte(byte);
    }

    Decoded run() {
        const auto *data = reinterpret_cast<const unsigned char *>(bytes_.constData());
        const qsizetype size = bytes_.size();
        Decoded decoded;
        decoded.text = QString(size, Qt::Uninitialized);
        auto *units = reinterpret_cast<char16_t *>(decoded.text.data());
        qsizetype length = 0;
        for (qsizetype at = 0; at < size;) {
            const unsigned char byte = data[at];
            if (byte == '\r' && at + 1 < size && data[at + 1] == '\n') {
                units[length++] = u'\n';
                at += 2;
                continue;
            }
            const bool lead = leadBytes_[byte];
            const qsizetype codeSize = lead && at + 1 < size ? 2 : 1;
            CodePageTable::Code code;
            if (!lead)
                code = table_.code(byte);
            else if (codeSize == 2)
                code = table_.code(byte << 8 | data[at + 1]);
            char16_t unit = code.unit;
            if (code.kind != Kind::RoundTrip || !isHeldAsIs(unit)) {
                if (code.kind == Kind::Invalid || !isHeldAsIs(unit))
                    unit = replacementMark;
                decoded.spans.append(
                    {length, 1, QByteArray(reinterpret_cast<const char *>(data + at), codeSize)});
            }
            units[length++] = unit;
            at += codeSize;
        }
        decoded.text.resize(length);
        return decoded;
    }

private:
    const QByteArray &bytes_;
    const CodePageTable &table_;
    bool leadBytes_[256];
};

// Any other code page goes through the converter itself: a stretch between line breaks at once
// when it comes back whole, else one character at a time.
class ConverterDecoder {
public:
    ConverterDecoder(const QByteArray &bytes, const QByteArray &codePage)
        : bytes_(bytes)
        , toUtf16_(CodePageTable::utf16Name(), codePage)
        , fromUtf16_(codePage, CodePageTable::utf16Name()) {}

    Decoded run() {
        const qsizetype size = bytes_.size();
        qsizetype lineStart = 0;
        while (lineStart < size) {
            qsizetype lineEnd = bytes_.indexOf("\r\n", lineStart);
            if (lineEnd < 0)
                lineEnd = size;
            decodeStretch(lineStart, lineEnd);
            if (lineEnd < size)
                decoded_.text.append(u'\n');
            lineStart = lineEnd + 2;
        }
        return std::move(decoded_);
    }

private:
    void decodeStretch(qsizetype start, qsizetype end) {
        if (start == end)
            return;
        const char *input = bytes_.constData() + start;
        const qsizetype size = end - start;
        QString units(size, Qt::Uninitialized);
        const auto result =
            toUtf16_.convert(input, size, reinterpret_cast<char *>(units.data()), size * 2);
        if (result.error == 0 && result.consumed == size) {
            units.resize(result.produced / 2);
            if (comesBackWhole(units, input, size)) {
                decoded_.text.append(units);
                return;
            }
        }
        for (qsizetype at = start; at < end;)
            at += decodeCharacter(at, end);
    }

    bool comesBackWhole(const QString &units, const char *input, qsizetype size) {
        for (const QChar unit : units) {
            if (!paneHoldsAsIs(unit.unicode()))
                return false;
        }
        QByteArray back(size, Qt::Uninitialized);
        const auto result = fromUtf16_.convert(reinterpret_cast<const char *>(units.constData()),
                                               units.size() * 2, back.data(), size);
        return result.error == 0 && result.produced == size &&
               std::equal(back.cbegin(), back.cend(), input);
    }

    // Returns the number of bytes taken.
    qsizetype decodeCharacter(qsizetype at, qsizetype end) {
        const char *input = bytes_.constData() + at;
        // The converter works through all the input it is given; no character is this long.
        const qsizetype size = qMin<qsizetype>(end - at, 16);
        // Room for one unit stops the converter after one character of the BMP; a character
        // beyond it needs the room of two.
        char16_t units[2];
        auto result = toUtf16_.convert(input, size, reinterpret_cast<char *>(units), 2);
        if (result.produced == 0 && result.error == E2BIG)
            result = toUtf16_.convert(input, size, reinterpret_cast<char *>(units), 4);
        if (result.produced == 0 || result.consumed == 0) {
            const qsizetype taken = result.error == EINVAL ? end - at : 1;
            addSpan(QString(QChar(replacementMark)), input, taken);
            return taken;
        }
        const QString shown(reinterpret_cast<const QChar *>(units), result.produced / 2);
        if (!paneHoldsAsIs(shown.at(0).unicode()))
            addSpan(QString(QChar(replacementMark)), input, result.consumed);
        else if (comesBack(shown, input, result.consumed))
            decoded_.text.append(shown);
        else
            addSpan(shown, input, result.consumed);
        return result.consumed;
    }

    bool comesBack(const QString &shown, const char *input, qsizetype size) {
        char back[16];
        const auto result = fromUtf16_.convert(reinterpret_cast<const char *>(shown.constData()),
                                               shown.size() * 2, back, sizeof back);
        return result.error == 0 &&
               QByteArray(back, result.produced) == QByteArray::fromRawData(input, size);
    }

    void addSpan(const QString &shown, const char *input, qsizetype size) {
        decoded_.spans.append({decoded_.text.size(), shown.size(), QByteArray(input, size)});
        decoded_.text.append(shown);
    }

    const QByteArray &bytes_;
    Iconv toUtf16_;
    Iconv fromUtf16_;
    Decoded decoded_;
};

class Encoder {
public:
    explicit Encoder(const CodePage &codePage)
        : table_(codePage.table())
        , fromUtf16_(codePage.name(), CodePageTable::utf16Name()) {
        replacement_ = convertOrEmpty(u"?");
    }

    void encode(QStringView text) {
        if (table_.hasCodeTable())
            encodeWithTable(text);
        else
            encodeLines(text);
    }

    void append(const QByteArray &bytes) { bytes_.append(bytes); }
    QByteArray take() { return std::move(bytes_); }

private:
    void encodeWithTable(QStringView text) {
        qsizetype out = bytes_.size();
        bytes_.resize(out + text.size() * 2);
        char *data = bytes_.data();
        for (qsizetype at = 0; at < text.size(); ++at) {
            const char16_t unit = text[at].unicode();
            const int code = table_.codeFor(unit);
            if (isBreak(unit)) {
                data[out++] = '\r';
                data[out++] = '\n';
            } else if (code >= 0x100) {
                data[out++] = char(code >> 8);
                data[out++] = char(code);
            } else if (code >= 0) {
                data[out++] = char(code);
            } else {
                const qsizetype units = characterLength(text, at);
                const QByteArray converted = convertCharacter(text.sliced(at, units));
                const qsizetype room = bytes_.size() - out - (text.size() - at - units) * 2;
                if (converted.size() > room) {
                    bytes_.resize(bytes_.size() + converted.size() - room);
                    data = bytes_.data();
                }
                std::copy(converted.cbegin(), converted.cend(), data + out);
                out += converted.size();
                at += units - 1;
            }
        }
        bytes_.resize(out);
    }

    void encodeLines(QStringView text) {
        qsizetype lineStart = 0;
        for (qsizetype at = 0; at <= text.size(); ++at) {
            if (at < text.size() && !isBreak(text[at].unicode()))
                continue;
            encodeStretch(text.sliced(lineStart, at - lineStart));
            if (at < text.size())
                bytes_.append("\r\n");
            lineStart = at + 1;
        }
    }

    void encodeStretch(QStringView text) {
        while (!text.isEmpty()) {
            const qsizetype start = bytes_.size();
            bytes_.resize(start + text.size() * 4 + 16);
            const auto result =
                fromUtf16_.convert(reinterpret_cast<const char *>(text.data()), text.size() * 2,
                                   bytes_.data() + start, bytes_.size() - start);
            bytes_.resize(start + result.produced);
            text = text.sliced(result.consumed / 2);
            if (result.error == EILSEQ || result.error == EINVAL) {
                const qsizetype units = characterLength(text, 0);
                bytes_.append(replacement_);
                text = text.sliced(units);
            }
        }
    }

    static qsizetype characterLength(QStringView text, qsizetype at) {
        return text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate()
                   ? 2
                   : 1;
    }

    QByteArray convertCharacter(QStringView character) {
        const QByteArray converted = convertOrEmpty(character);
        return converted.isEmpty() ? replacement_ : converted;
    }

    QByteArray convertOrEmpty(QStringView text) {
        char out[32];
        const auto result = fromUtf16_.convert(reinterpret_cast<const char *>(text.data()),
                                               text.size() * 2, out, sizeof out);
        return result.error == 0 ? QByteArray(out, result.produced) : QByteArray();
    }

    const CodePageTable &table_;
    Iconv fromUtf16_;
    QByteArray replacement_;
    QByteArray bytes_;
};

} // namespace

bool paneHoldsAsIs(char32_t character) {
    return isHeldAsIs(character);
}

Decoded decode(const QByteArray &bytes, const CodePage &codePage) {
    const CodePageTable &table = codePage.table();
    if (table.hasCodeTable())
        return TableDecoder(bytes, table).run();
    return ConverterDecoder(bytes, codePage.name()).run();
}

QByteArray encode(QStringView text, const QList<Span> &spans, const CodePage &codePage) {
    Encoder encoder(codePage);
    qsizetype done = 0;
    for (const Span &span : spans) {
        encoder.encode(text.sliced(done, span.position - done));
        encoder.append(span.bytes);
        done = span.position + span.length;
    }
    encoder.encode(text.sliced(done));
    return encoder.take();
}

} // namespace ExactText
