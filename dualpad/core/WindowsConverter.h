#pragma once

#include "Converter.h"

#include <bitset>
#include <memory>
#include <vector>

// A code page's converter through the Windows converter (MultiByteToWideChar and
// WideCharToMultiByte). It only says whether a whole conversion succeeds, so where one fails the
// input is converted again a character at a time to find where it stops. A character the code
// page cannot hold is never given a look-alike ("best fit"): it stops the encoding.
class WindowsConverter final : public Converter {
public:
    explicit WindowsConverter(const QByteArray &codePage);

    bool isValid() const override { return codePage_ != 0; }
    Result decode(const char *input, qsizetype size, char16_t *output, qsizetype capacity) override;
    Result encode(const char16_t *input, qsizetype size, char *output, qsizetype capacity) override;

private:
    int decodeAll(const char *input, qsizetype size, char16_t *output, qsizetype capacity) const;
    int encodeAll(const char16_t *input, qsizetype size, char *output, qsizetype capacity) const;
    // The length of the character at the start of the input, or 0 when none is there.
    qsizetype characterLength(const char *input, qsizetype size) const;
    bool beginsCharacter(const char *input, qsizetype size);

    unsigned codePage_ = 0;
    qsizetype longestCharacter_ = 1;
    std::bitset<256> leadBytes_;
    // For code pages with characters longer than two bytes: the bytes that begin a character
    // without completing one, as keys of beginningKey().
    std::shared_ptr<const std::vector<quint32>> beginnings_;
};
