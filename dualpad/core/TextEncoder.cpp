/*
 * Appends encoded text to one growing buffer, which append() also adds to and take() hands over.
 * With a code table, each unit is looked up and only those without a code go to the converter;
 * otherwise whole lines go to the converter, which is restarted after each character it refuses.
 * Both ways write line breaks themselves and put the replacement where a character cannot be
 * converted.
 */
#include "TextEncoder.h"

#include "CodePageTable.h"

namespace {
// '\n', and U+2029, the block break of a text document.
bool isLineBreak(char16_t unit) {
    return unit == u'\n' || unit == 0x2029;
}
} // namespace

TextEncoder::TextEncoder(const CodePage &codePage)
    : table_(codePage.table())
    , converter_(Converter::open(codePage.name())) {
    replacement_ = convertOrEmpty(u"?");
}

void TextEncoder::encode(QStringView text) {
    if (table_.hasCodeTable())
        encodeWithTable(text);
    else
        encodeLines(text);
}

void TextEncoder::encodeWithTable(QStringView text) {
    qsizetype out = bytes_.size();
    // Two bytes a unit cover a line break and any table code; the loop keeps that much room for
    // every unit still to come.
    bytes_.resize(out + text.size() * 2);
    char *data = bytes_.data();
    for (qsizetype at = 0; at < text.size(); ++at) {
        const char16_t unit = text[at].unicode();
        const int code = table_.codeFor(unit);
        if (isLineBreak(unit)) {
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
            // What this character may use without taking the room of the units after it. With
            // three units, the first unconverted and nothing written, that is 6 - 0 - 2 * 2 = 2
            // bytes; a four-byte result grows the buffer by 2.
            const qsizetype room = bytes_.size() - out - (text.size() - at - units) * 2;
            if (converted.size() > room) {
                bytes_.resize(bytes_.size() + converted.size() - room);
                // Resizing may move the buffer.
                data = bytes_.data();
            }
            std::copy(converted.cbegin(), converted.cend(), data + out);
            out += converted.size();
            // The loop's own step passes the last unit, so a surrogate pair is not encoded twice.
            at += units - 1;
        }
    }
    bytes_.resize(out);
}

void TextEncoder::encodeLines(QStringView text) {
    qsizetype lineStart = 0;
    // Runs one past the end so that the last line is encoded too, without a break after it.
    for (qsizetype at = 0; at <= text.size(); ++at) {
        if (at < text.size() && !isLineBreak(text[at].unicode()))
            continue;
        encodeStretch(text.sliced(lineStart, at - lineStart));
        if (at < text.size())
            bytes_.append("\r\n");
        lineStart = at + 1;
    }
}

void TextEncoder::encodeStretch(QStringView text) {
    while (!text.isEmpty()) {
        const qsizetype start = bytes_.size();
        bytes_.resize(start + text.size() * 4 + 16);
        const auto result =
            converter_->encode(reinterpret_cast<const char16_t *>(text.data()), text.size(),
                               bytes_.data() + start, bytes_.size() - start);
        // Keeps what was converted before the stop. If only the room ran out, the next round goes
        // on with the rest in fresh room.
        bytes_.resize(start + result.produced);
        text = text.sliced(result.consumed);
        if (result.stop == Converter::Stop::Invalid || result.stop == Converter::Stop::Incomplete) {
            // A surrogate pair gets one replacement, a lone surrogate its own; skipping at least
            // one unit keeps the loop moving.
            const qsizetype units = characterLength(text, 0);
            bytes_.append(replacement_);
            text = text.sliced(units);
        }
    }
}

qsizetype TextEncoder::characterLength(QStringView text, qsizetype at) {
    return text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate() ? 2
                                                                                               : 1;
}

QByteArray TextEncoder::convertCharacter(QStringView character) {
    const QByteArray converted = convertOrEmpty(character);
    return converted.isEmpty() ? replacement_ : converted;
}

QByteArray TextEncoder::convertOrEmpty(QStringView text) {
    char out[32];
    const auto result = converter_->encode(reinterpret_cast<const char16_t *>(text.data()),
                                           text.size(), out, sizeof out);
    return result.stop == Converter::Stop::None ? QByteArray(out, result.produced) : QByteArray();
}
