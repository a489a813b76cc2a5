#pragma once

#include "Converter.h"
#include "ExactText.h"

#include <QStringDecoder>

// Decodes UTF-8 with a check of its own that each sequence is well formed, which proves that it
// comes back as the same bytes (or with Qt's decoder's own, where the text is well formed whole):
// what is well formed goes through Qt's UTF-8 decoder whole, each
// ill-formed byte is a mark, and only where the end of a line could cut a character does the
// converter say how many bytes its mark stands for. The text and the spans are those that
// ConverterDecoder gives, a character at a time through the converter, in a fraction of the time.
// Where asked, spans near each other join into runs (ExactText::Span::run).
class Utf8Decoder {
public:
    Utf8Decoder(const QByteArray &bytes, ExactText::Spans spans);

    ExactText::Decoded run();

    // The length of the well-formed sequence at the start of [at, end), or 0.
    static int sequenceLength(const unsigned char *at, const unsigned char *end);
    static bool isContinuation(unsigned char byte) { return (byte & 0xc0) == 0x80; }

private:
    bool decodeWhole();
    void decodeWellFormed(qsizetype from, qsizetype to);
    qsizetype decodeIllFormed(qsizetype at);
    void addSpan(qsizetype from, qsizetype to, char16_t shown, bool joins = true);
    void closeRun();

    const QByteArray &bytes_;
    const unsigned char *data_;
    const bool joinRuns_;
    QStringDecoder utf8_;
    std::unique_ptr<Converter> converter_; // opened for the first character a line end cuts
    ExactText::Decoded decoded_;
    char16_t *units_ = nullptr;
    qsizetype length_ = 0; // units written
    // The open run: where it starts in the units and the bytes, and where its last span ends.
    bool runOpen_ = false;
    qsizetype runUnit_ = 0;
    qsizetype runByte_ = 0;
    qsizetype runEndUnit_ = 0;
    qsizetype runEndByte_ = 0;
};

// Well formed as Unicode defines it: no overlong form, no surrogate, nothing beyond U+10FFFF.
inline int Utf8Decoder::sequenceLength(const unsigned char *at, const unsigned char *end) {
    const unsigned char lead = *at;
    if (lead < 0x80)
        return 1;
    const qsizetype left = end - at;
    if (lead >= 0xc2 && lead <= 0xdf)
        return left >= 2 && isContinuation(at[1]) ? 2 : 0;
    if (lead >= 0xe0 && lead <= 0xef) {
        if (left < 3 || !isContinuation(at[1]) || !isContinuation(at[2]))
            return 0;
        if ((lead == 0xe0 && at[1] < 0xa0) || (lead == 0xed && at[1] >= 0xa0))
            return 0;
        return 3;
    }
    if (lead >= 0xf0 && lead <= 0xf4) {
        if (left < 4 || !isContinuation(at[1]) || !isContinuation(at[2]) ||
            !isContinuation(at[3]))
            return 0;
        if ((lead == 0xf0 && at[1] < 0x90) || (lead == 0xf4 && at[1] >= 0x90))
            return 0;
        return 4;
    }
    return 0;
}
