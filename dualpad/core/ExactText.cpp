/*
 * Picks the decoder, the code page's own table if it has one and the converter otherwise, and
 * encodes by alternating plain text with the bytes the spans hold.
 */
#include "ExactText.h"

#include "CodePageTable.h"
#include "ConverterDecoder.h"
#include "TableDecoder.h"
#include "TextEncoder.h"

namespace ExactText {

Decoded decode(const QByteArray &bytes, const CodePage &codePage) {
    const CodePageTable &table = codePage.table();
    if (table.hasCodeTable())
        return TableDecoder(bytes, table).run();
    return ConverterDecoder(bytes, codePage.name()).run();
}

QByteArray encode(QStringView text, const QList<Span> &spans, const CodePage &codePage) {
    TextEncoder encoder(codePage);
    qsizetype done = 0;
    for (const Span &span : spans) {
        // Spans must be ordered and disjoint, or this length would turn negative.
        encoder.encode(text.sliced(done, span.position - done));
        encoder.append(span.bytes);
        done = span.position + span.length;
    }
    encoder.encode(text.sliced(done));
    return encoder.take();
}

} // namespace ExactText
