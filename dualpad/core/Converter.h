#pragma once

#include <QByteArray>

#include <memory>

// Conversions between the bytes of one code page and UTF-16 through the platform's own converter:
// glibc iconv on Linux, the Windows converter on Windows. Every call stands on its own.
class Converter {
public:
    // The converter of a code page as CodePage names it; an unknown one converts nothing.
    static std::unique_ptr<Converter> open(const QByteArray &codePage);
    virtual ~Converter() = default;

    virtual bool isValid() const = 0;

    enum class Stop : quint8 {
        None,       // all of the input converted
        Invalid,    // bytes that are no character, or a character the code page cannot hold
        Incomplete, // a character cut by the end of the input
        OutputFull,
    };
    struct Result {
        qsizetype consumed = 0; // input bytes, or UTF-16 units, converted
        qsizetype produced = 0; // output UTF-16 units, or bytes, written
        Stop stop = Stop::None;
    };
    // Both convert from the start of the input until it ends or they stop.
    virtual Result decode(const char *input, qsizetype size, char16_t *output,
                          qsizetype capacity) = 0;
    virtual Result encode(const char16_t *input, qsizetype size, char *output,
                          qsizetype capacity) = 0;
};
