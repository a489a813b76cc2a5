/*
 * Turns the bytes into pane text in one pass and records in spans the original bytes of characters
 * whose units alone would not give them back. The constructor settles whether ASCII may skip the
 * table, and run() tries that shortcut first, then CR LF, then the table. Bytes and table are held
 * by reference, so they must outlive the decoder.
 */
#include "TableDecoder.h"

#include "CodePageTable.h"

TableDecoder::TableDecoder(const QByteArray &bytes, const CodePageTable &table)
    : bytes_(bytes)
    , table_(table)
    , leadBytes_(table.leadBytes()) {
    // Where the code page reads every ASCII byte as itself (glibc's and Windows' 932 do), a
    // stretch of them is copied as it is.
    asciiAsItself_ = true;
    for (int byte = 0; byte < 0x80; ++byte) {
        const CodePageTable::Code code = table.code(byte);
        asciiAsItself_ = asciiAsItself_ && !leadBytes_[byte] && code.unit == byte &&
                         code.kind == CodePageTable::Kind::RoundTrip;
    }
}

ExactText::Decoded TableDecoder::run() {
    const auto *data = reinterpret_cast<const unsigned char *>(bytes_.constData());
    const qsizetype size = bytes_.size();
    ExactText::Decoded decoded;
    // Each step writes one unit for one or two bytes, so this size is enough.
    decoded.text = QString(size, Qt::Uninitialized);
    auto *units = reinterpret_cast<char16_t *>(decoded.text.data());
    qsizetype length = 0;
    for (qsizetype at = 0; at < size;) {
        const unsigned char byte = data[at];
        if (byte < 0x80 && asciiAsItself_ && ExactText::paneHoldsAsIs(byte)) {
            units[length++] = byte;
            ++at;
            continue;
        }
        if (byte == '\r' && at + 1 < size && data[at + 1] == '\n') {
            units[length++] = u'\n';
            at += 2;
            continue;
        }
        const bool lead = leadBytes_[byte];
        // A lead byte that ends the text is taken alone, without a look-up; 0x81 0x40 is looked up
        // as 0x8140.
        const qsizetype codeSize = lead && at + 1 < size ? 2 : 1;
        CodePageTable::Code code;
        if (!lead)
            code = table_.code(byte);
        else if (codeSize == 2)
            code = table_.code(byte << 8 | data[at + 1]);
        char16_t unit = code.unit;
        if (code.kind != CodePageTable::Kind::RoundTrip || !ExactText::paneHoldsAsIs(unit)) {
            // A code of another kind keeps its unit when the pane holds it, but still gets a span.
            if (code.kind == CodePageTable::Kind::Invalid || !ExactText::paneHoldsAsIs(unit))
                unit = ExactText::replacementMark;
            decoded.spans.append(
                {length, 1, QByteArray(reinterpret_cast<const char *>(data + at), codeSize)});
        }
        units[length++] = unit;
        at += codeSize;
    }
    decoded.text.resize(length);
    return decoded;
}
