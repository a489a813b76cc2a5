#include "WindowsConverter.h"

#include <QChar>

#include <algorithm>
#include <limits>
#include <map>
#include <mutex>

#include <windows.h>

namespace {
// GB18030, which like UTF-8 holds every character.
constexpr unsigned gb18030 = 54936;

// These encoders report a character they cannot take by failing (WC_ERR_INVALID_CHARS) and
// accept neither WC_NO_BEST_FIT_CHARS nor the question whether a default character was used.
bool holdsAllOfUnicode(unsigned codePage) {
    return codePage == CP_UTF8 || codePage == gb18030;
}

// "UTF-8", or "CP" and the number.
unsigned codePageNumber(const QByteArray &name) {
    if (name == "UTF-8")
        return CP_UTF8;
    if (!name.startsWith("CP"))
        return 0;
    bool isNumber = false;
    const uint number = name.sliced(2).toUInt(&isNumber);
    return isNumber && IsValidCodePage(number) ? number : 0;
}

bool fitsInt(qsizetype size) {
    return size > 0 && size <= std::numeric_limits<int>::max();
}

// No code page gives more UTF-16 units than bytes, or more than four bytes a unit. In a smaller
// room the converter is first asked what it needs, as wine's fills a room too small for a
// surrogate pair with half of it and reports success.
constexpr qsizetype mostBytesPerUnit = 4;

// The number of units written, or 0 when the converter fails: a byte sequence that is no
// character, or too little room.
int decodeBytes(unsigned codePage, const char *input, qsizetype size, char16_t *output,
                qsizetype capacity) {
    if (!fitsInt(size) || !fitsInt(capacity))
        return 0;
    if (capacity < size && MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, input, int(size),
                                               nullptr, 0) > capacity)
        return 0;
    return MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, input, int(size),
                               reinterpret_cast<wchar_t *>(output), int(capacity));
}

// The number of bytes written, or 0 when the converter fails: a character the code page
// cannot hold, or too little room.
int encodeUnits(unsigned codePage, const char16_t *input, qsizetype size, char *output,
                qsizetype capacity) {
    if (!fitsInt(size) || !fitsInt(capacity))
        return 0;
    const auto *units = reinterpret_cast<const wchar_t *>(input);
    const bool reportsByFailing = holdsAllOfUnicode(codePage);
    const DWORD flags = reportsByFailing ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    if (capacity < size * mostBytesPerUnit &&
        WideCharToMultiByte(codePage, flags, units, int(size), nullptr, 0, nullptr, nullptr) >
            capacity)
        return 0;
    BOOL usedDefault = FALSE;
    const int written =
        WideCharToMultiByte(codePage, flags, units, int(size), output, int(capacity), nullptr,
                            reportsByFailing ? nullptr : &usedDefault);
    return usedDefault ? 0 : written;
}

qsizetype unitsOfCharacter(const char16_t *input, qsizetype size) {
    return QChar::isHighSurrogate(input[0]) && size > 1 && QChar::isLowSurrogate(input[1]) ? 2 : 1;
}

// A proper beginning of a character's bytes, at most three as no character is longer than four:
// its length above its bytes.
quint32 beginningKey(const char *bytes, qsizetype size) {
    quint32 key = quint32(size) << 24;
    for (qsizetype at = 0; at < size; ++at)
        key |= quint32(uchar(bytes[at])) << (8 * at);
    return key;
}

// Every proper beginning of every character's bytes, from encoding each character once, in
// order; shared by the process, as deriving it takes a noticeable moment.
std::shared_ptr<const std::vector<quint32>> beginningsOf(unsigned codePage) {
    static std::mutex mutex;
    static std::map<unsigned, std::shared_ptr<const std::vector<quint32>>> derived;
    const std::lock_guard lock(mutex);
    auto &beginnings = derived[codePage];
    if (beginnings)
        return beginnings;
    auto found = std::make_shared<std::vector<quint32>>();
    for (char32_t character = 0; character <= QChar::LastValidCodePoint; ++character) {
        if (QChar::isSurrogate(character))
            continue;
        const bool pair = QChar::requiresSurrogates(character);
        const char16_t units[2] = {pair ? QChar::highSurrogate(character) : char16_t(character),
                                   pair ? QChar::lowSurrogate(character) : u'\0'};
        char bytes[16];
        const int length = encodeUnits(codePage, units, pair ? 2 : 1, bytes, sizeof bytes);
        for (int prefix = 1; prefix < qMin(length, 4); ++prefix) {
            // Neighbouring characters mostly share their beginnings.
            const quint32 key = beginningKey(bytes, prefix);
            if (found->empty() || found->back() != key)
                found->push_back(key);
        }
    }
    std::sort(found->begin(), found->end());
    found->erase(std::unique(found->begin(), found->end()), found->end());
    beginnings = std::move(found);
    return beginnings;
}
} // namespace

std::unique_ptr<Converter> Converter::open(const QByteArray &codePage) {
    return std::make_unique<WindowsConverter>(codePage);
}

WindowsConverter::WindowsConverter(const QByteArray &codePage) {
    const unsigned number = codePageNumber(codePage);
    CPINFOEXW info{};
    if (number == 0 || !GetCPInfoExW(number, 0, &info))
        return;
    codePage_ = number;
    longestCharacter_ = info.MaxCharSize;
    for (int range = 0; range + 1 < MAX_LEADBYTES && info.LeadByte[range] != 0; range += 2) {
        for (int byte = info.LeadByte[range]; byte <= info.LeadByte[range + 1]; ++byte)
            leadBytes_[byte] = true;
    }
}

Converter::Result WindowsConverter::decode(const char *input, qsizetype size, char16_t *output,
                                           qsizetype capacity) {
    Result result;
    if (!isValid()) {
        result.stop = Stop::Invalid;
        return result;
    }
    if (size == 0)
        return result;
    if (const int produced = decodeBytes(codePage_, input, size, output, capacity)) {
        result.consumed = size;
        result.produced = produced;
        return result;
    }
    while (result.consumed < size) {
        const char *at = input + result.consumed;
        const qsizetype left = size - result.consumed;
        const qsizetype length = characterLength(at, left);
        if (length == 0) {
            result.stop = beginsCharacter(at, left) ? Stop::Incomplete : Stop::Invalid;
            return result;
        }
        char16_t units[4];
        const int produced = decodeBytes(codePage_, at, length, units, std::size(units));
        if (produced > capacity - result.produced) {
            result.stop = Stop::OutputFull;
            return result;
        }
        std::copy(units, units + produced, output + result.produced);
        result.consumed += length;
        result.produced += produced;
    }
    return result;
}

Converter::Result WindowsConverter::encode(const char16_t *input, qsizetype size, char *output,
                                           qsizetype capacity) {
    Result result;
    if (!isValid()) {
        result.stop = Stop::Invalid;
        return result;
    }
    if (size == 0)
        return result;
    if (const int produced = encodeUnits(codePage_, input, size, output, capacity)) {
        result.consumed = size;
        result.produced = produced;
        return result;
    }
    while (result.consumed < size) {
        const char16_t *at = input + result.consumed;
        const qsizetype units = unitsOfCharacter(at, size - result.consumed);
        char bytes[16];
        const int produced = encodeUnits(codePage_, at, units, bytes, sizeof bytes);
        if (produced == 0) {
            result.stop = Stop::Invalid;
            return result;
        }
        if (produced > capacity - result.produced) {
            result.stop = Stop::OutputFull;
            return result;
        }
        std::copy(bytes, bytes + produced, output + result.produced);
        result.consumed += units;
        result.produced += produced;
    }
    return result;
}

// The shortest run of bytes the converter takes for a character; a lead byte never stands alone.
qsizetype WindowsConverter::characterLength(const char *input, qsizetype size) const {
    char16_t units[4];
    const qsizetype shortest = longestCharacter_ == 2 && leadBytes_[uchar(input[0])] ? 2 : 1;
    for (qsizetype length = shortest; length <= qMin(longestCharacter_, size); ++length) {
        if (decodeBytes(codePage_, input, length, units, std::size(units)) > 0)
            return length;
    }
    return 0;
}

bool WindowsConverter::beginsCharacter(const char *input, qsizetype size) {
    if (size >= longestCharacter_)
        return false;
    if (longestCharacter_ == 2)
        return leadBytes_[uchar(input[0])];
    if (!beginnings_)
        beginnings_ = beginningsOf(codePage_);
    return std::binary_search(beginnings_->cbegin(), beginnings_->cend(),
                              beginningKey(input, size));
}
