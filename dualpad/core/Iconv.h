#pragma once

#include <QByteArray>

#include <iconv.h>

// One glibc iconv conversion descriptor, reset before every conversion so that calls never
// share state.
class Iconv {
public:
    Iconv(const QByteArray &toCode, const QByteArray &fromCode);
    ~Iconv();
    Iconv(const Iconv &) = delete;
    Iconv &operator=(const Iconv &) = delete;

    bool isValid() const { return descriptor_ != invalidDescriptor(); }

    struct Result {
        qsizetype consumed = 0; // input bytes converted
        qsizetype produced = 0; // output bytes written
        int error = 0;          // 0, EILSEQ (bad sequence), EINVAL (cut at the end) or E2BIG
    };
    // Converts from the start of the input until it ends, a bad sequence, or the output is full.
    Result convert(const char *input, qsizetype inputSize, char *output, qsizetype outputSize);

private:
    static iconv_t invalidDescriptor() { return reinterpret_cast<iconv_t>(-1); }
    iconv_t descriptor_;
};
