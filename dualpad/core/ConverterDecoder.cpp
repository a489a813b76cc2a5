/*
 * Turns code page bytes into editor text, and keeps the original bytes in a span wherever the pane
 * cannot hold a character as it is or the converter would not write it back as the same bytes.
 * run() cuts the input at CR LF and hands each stretch to decodeStretch(), which tries one decode
 * and one encode for all of it and falls back to decodeCharacter() when the result differs. Text
 * and spans gather in decoded_, which run() moves out, so a decoder serves one run.
 */
#include "ConverterDecoder.h"

#include <algorithm>

// The bytes are held by reference and must outlive the decoder.
ConverterDecoder::ConverterDecoder(const QByteArray &bytes, const QByteArray &codePage)
    : bytes_(bytes)
    , owned_(Converter::open(codePage))
    , converter_(*owned_) {}

ConverterDecoder::ConverterDecoder(const QByteArray &bytes, Converter &converter)
    : bytes_(bytes)
    , converter_(converter) {}

ExactText::Decoded ConverterDecoder::run() {
    const qsizetype size = bytes_.size();
    qsizetype lineStart = 0;
    while (lineStart < size) {
        qsizetype lineEnd = bytes_.indexOf("\r\n", lineStart);
        if (lineEnd < 0)
            lineEnd = size;
        decodeStretch(lineStart, lineEnd);
        if (lineEnd < size)
            decoded_.text.append(u'\n');
        // After a last line without a break this lands beyond size, which ends the loop.
        lineStart = lineEnd + 2;
    }
    return std::move(decoded_);
}

void ConverterDecoder::decodeStretch(qsizetype start, qsizetype end) {
    if (start == end)
        return;
    const char *input = bytes_.constData() + start;
    const qsizetype size = end - start;
    // Room for one unit per byte: a stretch that needs more stops with OutputFull and is decoded
    // character by character.
    QString units(size, Qt::Uninitialized);
    const auto result =
        converter_.decode(input, size, reinterpret_cast<char16_t *>(units.data()), size);
    if (result.stop == Converter::Stop::None && result.consumed == size) {
        units.resize(result.produced);
        if (comesBackWhole(units, input, size)) {
            decoded_.text.append(units);
            return;
        }
    }
    for (qsizetype at = start; at < end;)
        at += decodeCharacter(at, end);
}

bool ConverterDecoder::comesBackWhole(const QString &units, const char *input, qsizetype size) {
    for (const QChar unit : units) {
        if (!ExactText::paneHoldsAsIs(unit.unicode()))
            return false;
    }
    // With only the input's size as room, a longer encoding stops early and counts as different.
    QByteArray back(size, Qt::Uninitialized);
    const auto result = converter_.encode(reinterpret_cast<const char16_t *>(units.constData()),
                                           units.size(), back.data(), size);
    return result.stop == Converter::Stop::None && result.produced == size &&
           std::equal(back.cbegin(), back.cend(), input);
}

qsizetype ConverterDecoder::decodeCharacter(qsizetype at, qsizetype end) {
    const char *input = bytes_.constData() + at;
    // The converter works through all the input it is given; no character is this long.
    const qsizetype size = qMin<qsizetype>(end - at, 16);
    // Room for one unit stops the converter after one character of the BMP; a character
    // beyond it needs the room of two.
    char16_t units[2];
    auto result = converter_.decode(input, size, units, 1);
    if (result.produced == 0 && result.stop == Converter::Stop::OutputFull)
        result = converter_.decode(input, size, units, 2);
    if (result.produced == 0 || result.consumed == 0) {
        // A cut character takes the rest of the stretch under one mark; otherwise one byte is
        // taken, so the caller's loop moves on and decoding resumes at the next byte.
        const qsizetype taken = result.stop == Converter::Stop::Incomplete ? end - at : 1;
        addSpan(QString(QChar(ExactText::replacementMark)), input, taken);
        return taken;
    }
    const QString shown(reinterpret_cast<const QChar *>(units), result.produced);
    // A paragraph separator is held as itself with its bytes, and shows as a blank: held
    // without them it would be saved as a line break.
    if (shown.at(0) == QChar::ParagraphSeparator)
        addSpan(shown, input, result.consumed);
    else if (!ExactText::paneHoldsAsIs(shown.at(0).unicode()))
        addSpan(QString(QChar(ExactText::replacementMark)), input, result.consumed);
    else if (comesBack(shown, input, result.consumed))
        decoded_.text.append(shown);
    else
        addSpan(shown, input, result.consumed);
    return result.consumed;
}

bool ConverterDecoder::comesBack(const QString &shown, const char *input, qsizetype size) {
    char back[16];
    const auto result = converter_.encode(reinterpret_cast<const char16_t *>(shown.constData()),
                                           shown.size(), back, sizeof back);
    return result.stop == Converter::Stop::None &&
           QByteArray(back, result.produced) == QByteArray::fromRawData(input, size);
}

void ConverterDecoder::addSpan(const QString &shown, const char *input, qsizetype size) {
    // The span comes before the append because its position is the text's length so far. It copies
    // the bytes, so it does not depend on the input afterwards.
    decoded_.spans.append({decoded_.text.size(), shown.size(), QByteArray(input, size)});
    decoded_.text.append(shown);
}
