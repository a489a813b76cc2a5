#pragma once

#include "Converter.h"

#include <iconv.h>

// A code page's converter through glibc iconv: one descriptor each way, reset before every
// conversion so that calls never share state.
class Iconv final : public Converter {
public:
    explicit Iconv(const QByteArray &codePage);
    ~Iconv() override;
    Iconv(const Iconv &) = delete;
    Iconv &operator=(const Iconv &) = delete;

    bool isValid() const override;
    Result decode(const char *input, qsizetype size, char16_t *output, qsizetype capacity) override;
    Result encode(const char16_t *input, qsizetype size, char *output, qsizetype capacity) override;

private:
    static Result convert(iconv_t descriptor, const char *input, qsizetype inputSize, char *output,
                          qsizetype outputSize);
    static iconv_t invalidDescriptor() { return reinterpret_cast<iconv_t>(-1); }

    iconv_t toUtf16_;
    iconv_t fromUtf16_;
};
