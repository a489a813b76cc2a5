#include "Iconv.h"

#include <cerrno>

Iconv::Iconv(const QByteArray &toCode, const QByteArray &fromCode)
    : descriptor_(iconv_open(toCode.constData(), fromCode.constData())) {}

Iconv::~Iconv() {
    if (isValid())
        iconv_close(descriptor_);
}

Iconv::Result Iconv::convert(const char *input, qsizetype inputSize, char *output,
                             qsizetype outputSize) {
    Result result;
    if (!isValid()) {
        result.error = EILSEQ;
        return result;
    }
    iconv(descriptor_, nullptr, nullptr, nullptr, nullptr);
    char *in = const_cast<char *>(input);
    size_t inLeft = size_t(inputSize);
    char *out = output;
    size_t outLeft = size_t(outputSize);
    if (iconv(descriptor_, &in, &inLeft, &out, &outLeft) == size_t(-1))
        result.error = errno;
    // Flush a stateful encoding's shift sequence so that the output stands on its own.
    if (result.error == 0 && iconv(descriptor_, nullptr, nullptr, &out, &outLeft) == size_t(-1))
        result.error = errno;
    result.consumed = inputSize - qsizetype(inLeft);
    result.produced = outputSize - qsizetype(outLeft);
    return result;
}
