/*
 * Converts between file bytes and pane text so that bytes the text cannot express survive in
 * spans. decode() picks the decoder by what the code page offers, cutRun() splits a span of
 * several characters in two, and encode() puts the spans' bytes back between the encoded text.
 */
#include "ExactText.h"

#include "CodePageTable.h"
#include "ConverterDecoder.h"
#include "TableDecoder.h"
#include "TextEncoder.h"
#include "Utf8Decoder.h"

#include <algorithm>

namespace ExactText {

Decoded decode(const QByteArray &bytes, const CodePage &codePage, Spans spans) {
    const CodePageTable &table = codePage.table();
    if (table.hasCodeTable())
        return TableDecoder(bytes, table).run();
    if (codePage.name() == "UTF-8")
        return Utf8Decoder(bytes, spans).run();
    return ConverterDecoder(bytes, codePage.name()).run();
}

// `at` counts UTF-16 units from the start of the run and must not exceed its length, since the
// walk stops only there. For "a", a four-byte character and "b", cutting at 2 stops at unit 3,
// byte 5: "a" goes first, the pair and "b" second.
std::pair<QList<Span>, QList<Span>> cutRun(const Span &run, qsizetype at) {
    const auto *const data = reinterpret_cast<const unsigned char *>(run.bytes.constData());
    const auto *const end = data + run.bytes.size();
    // The units and bytes of each character up to `at`.
    qsizetype units = 0;
    const unsigned char *byte = data;
    int characterBytes = 0;
    int characterUnits = 0;
    while (units < at) {
        // CR LF is two bytes but one unit; at least one byte is taken so that the walk advances.
        characterBytes = byte[0] == '\r' && byte + 1 < end && byte[1] == '\n'
                             ? 2
                             : std::max(1, Utf8Decoder::sequenceLength(byte, end));
        characterUnits = characterBytes == 4 ? 2 : 1;
        units += characterUnits;
        byte += characterBytes;
    }
    const auto part = [&run](qsizetype from, qsizetype to, qsizetype byteFrom, qsizetype byteTo) {
        Span span{run.position + from, to - from, run.bytes.sliced(byteFrom, byteTo - byteFrom)};
        span.run = span.length > 1;
        return span;
    };
    const qsizetype cutByte = byte - data;
    std::pair<QList<Span>, QList<Span>> parts;
    if (units > at) {
        // Inside a pair: the character on its own after what comes before it.
        const qsizetype start = units - characterUnits;
        if (start > 0)
            parts.first.append(part(0, start, 0, cutByte - characterBytes));
        parts.second.append(part(start, units, cutByte - characterBytes, cutByte));
        // A pair has two units, so part() took this single character for a run.
        parts.second.back().run = false;
    } else {
        parts.first.append(part(0, units, 0, cutByte));
    }
    if (units < run.length)
        parts.second.append(part(units, run.length, cutByte, run.bytes.size()));
    return parts;
}

// The spans must be in ascending order and must not overlap.
QByteArray encode(QStringView text, const QList<Span> &spans, const CodePage &codePage) {
    TextEncoder encoder(codePage);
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
