#pragma once

#include "Converter.h"
#include "ExactText.h"

// Decodes the bytes of any other code page through the converter itself: a stretch between
// line breaks at once when it comes back whole, else one character at a time.
class ConverterDecoder {
public:
    ConverterDecoder(const QByteArray &bytes, const QByteArray &codePage);
    ConverterDecoder(const QByteArray &bytes, Converter &converter);

    ExactText::Decoded run();

private:
    void decodeStretch(qsizetype start, qsizetype end);

    bool comesBackWhole(const QString &units, const char *input, qsizetype size);

    // Returns the number of bytes taken.
    qsizetype decodeCharacter(qsizetype at, qsizetype end);

    bool comesBack(const QString &shown, const char *input, qsizetype size);

    void addSpan(const QString &shown, const char *input, qsizetype size);

    const QByteArray &bytes_;
    std::unique_ptr<Converter> owned_;
    Converter &converter_;
    ExactText::Decoded decoded_;
};
