/*
 * Implements the converter with two iconv descriptors, one into UTF-16 and one out of it. decode()
 * and encode() only translate between units and bytes; convert() does the work for both: it resets
 * the descriptor, converts, flushes and turns errno into a Stop.
 */
#include "Iconv.h"

#include <QSysInfo>

#include <cerrno>

namespace {
// With the byte order in the name, iconv neither writes nor expects a byte order mark.
const char *utf16Name() {
    return QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-16LE" : "UTF-16BE";
}

Converter::Stop stopOf(int error) {
    switch (error) {
    case 0:
        return Converter::Stop::None;
    case EINVAL:
        return Converter::Stop::Incomplete;
    case E2BIG:
        return Converter::Stop::OutputFull;
    default:
        return Converter::Stop::Invalid;
    }
}
} // namespace

std::unique_ptr<Converter> Converter::open(const QByteArray &codePage) {
    return std::make_unique<Iconv>(codePage);
}

// iconv_open() takes the target encoding first, then the source.
Iconv::Iconv(const QByteArray &codePage)
    : toUtf16_(iconv_open(utf16Name(), codePage.constData()))
    , fromUtf16_(iconv_open(codePage.constData(), utf16Name())) {}

Iconv::~Iconv() {
    if (toUtf16_ != invalidDescriptor())
        iconv_close(toUtf16_);
    if (fromUtf16_ != invalidDescriptor())
        iconv_close(fromUtf16_);
}

bool Iconv::isValid() const {
    return toUtf16_ != invalidDescriptor() && fromUtf16_ != invalidDescriptor();
}

Converter::Result Iconv::decode(const char *input, qsizetype size, char16_t *output,
                                qsizetype capacity) {
    // iconv counts bytes, so room for 2 units is passed as 4 and the count produced is halved.
    Result result = convert(toUtf16_, input, size, reinterpret_cast<char *>(output), capacity * 2);
    result.produced /= 2;
    return result;
}

Converter::Result Iconv::encode(const char16_t *input, qsizetype size, char *output,
                                qsizetype capacity) {
    Result result =
        convert(fromUtf16_, reinterpret_cast<const char *>(input), size * 2, output, capacity);
    result.consumed /= 2;
    return result;
}

Converter::Result Iconv::convert(iconv_t descriptor, const char *input, qsizetype inputSize,
                                 char *output, qsizetype outputSize) {
    Result result;
    if (descriptor == invalidDescriptor()) {
        result.stop = Stop::Invalid;
        return result;
    }
    // The call without buffers puts the descriptor back in its initial state, dropping what an
    // earlier call that stopped midway left behind.
    iconv(descriptor, nullptr, nullptr, nullptr, nullptr);
    char *in = const_cast<char *>(input);
    size_t inLeft = size_t(inputSize);
    char *out = output;
    size_t outLeft = size_t(outputSize);
    int error = 0;
    if (iconv(descriptor, &in, &inLeft, &out, &outLeft) == size_t(-1))
        error = errno;
    // Flush a stateful encoding's shift sequence so that the output stands on its own.
    if (error == 0 && iconv(descriptor, nullptr, nullptr, &out, &outLeft) == size_t(-1))
        error = errno;
    // iconv counts down what is left, so the difference holds even after an early stop: 10 bytes
    // given and 3 left are 7 consumed.
    result.consumed = inputSize - qsizetype(inLeft);
    result.produced = outputSize - qsizetype(outLeft);
    result.stop = stopOf(error);
    return result;
}
