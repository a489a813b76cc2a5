#include "CodePageTable.h"

#include "Iconv.h"

#include <QtEndian>

#include <cerrno>
#include <map>

std::shared_ptr<const CodePageTable> CodePageTable::forName(const QByteArray &iconvName) {
    static std::mutex mutex;
    static std::map<QByteArray, std::shared_ptr<const CodePageTable>> tables;
    const std::lock_guard lock(mutex);
    auto &table = tables[iconvName];
    if (!table)
        table = std::make_shared<CodePageTable>(iconvName);
    return table;
}

CodePageTable::CodePageTable(const QByteArray &iconvName)
    : name_(iconvName) {}

QByteArray CodePageTable::utf16Name() {
    return QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-16LE" : "UTF-16BE";
}

bool CodePageTable::isKnown() const {
    derive();
    return known_;
}

bool CodePageTable::isLeadByte(unsigned char byte) const {
    derive();
    return leadBytes_[byte];
}

bool CodePageTable::hasCodeTable() const {
    derive();
    return hasCodeTable_;
}

void CodePageTable::derive() const {
    std::call_once(derived_, [this] {
        known_ = Iconv(utf16Name(), name_).isValid();
        if (!known_)
            return;
        if (deriveLeadBytes())
            deriveCodes();
    });
}

// A lead byte is one the converter calls incomplete on its own, in a code page whose every
// incomplete byte is completed by one more byte. Code pages with longer sequences (UTF-8) have no
// lead bytes in this sense: their continuation bytes are never line-break bytes.
// Returns whether every code is one or two bytes long.
bool CodePageTable::deriveLeadBytes() const {
    Iconv decoder(utf16Name(), name_);
    char16_t output[8];
    std::bitset<256> incomplete;
    for (int byte = 0; byte < 256; ++byte) {
        const char input = char(byte);
        incomplete[byte] =
            decoder.convert(&input, 1, reinterpret_cast<char *>(output), sizeof output).error ==
            EINVAL;
    }
    for (int lead = 0; lead < 256; ++lead) {
        if (!incomplete[lead])
            continue;
        for (int trail = 0; trail < 256; ++trail) {
            const char input[2] = {char(lead), char(trail)};
            if (decoder.convert(input, 2, reinterpret_cast<char *>(output), sizeof output).error ==
                EINVAL)
                return false;
        }
    }
    leadBytes_ = incomplete;
    return true;
}

void CodePageTable::deriveCodes() const {
    Iconv decoder(utf16Name(), name_);
    Iconv encoder(name_, utf16Name());
    codes_.assign(0x10000, Code{});
    codeForUnit_.assign(0x10000, -1);
    hasCodeTable_ = true;
    const auto addCode = [&](int index, const char *input, qsizetype size) {
        char16_t units[8];
        const auto decoded =
            decoder.convert(input, size, reinterpret_cast<char *>(units), sizeof units);
        if (decoded.error != 0 || decoded.consumed != size)
            return;
        if (decoded.produced != 2 || QChar::isSurrogate(units[0])) {
            hasCodeTable_ = false;
            return;
        }
        char back[8];
        const auto encoded =
            encoder.convert(reinterpret_cast<const char *>(units), 2, back, sizeof back);
        const bool same = encoded.error == 0 && QByteArray(back, encoded.produced) ==
                                                    QByteArray::fromRawData(input, size);
        codes_[index] = {units[0], same ? Kind::RoundTrip : Kind::Duplicate};
        if (same)
            codeForUnit_[units[0]] = index;
    };
    for (int byte = 0; byte < 256 && hasCodeTable_; ++byte) {
        if (leadBytes_[byte]) {
            for (int trail = 0; trail < 256 && hasCodeTable_; ++trail) {
                const char input[2] = {char(byte), char(trail)};
                addCode(byte << 8 | trail, input, 2);
            }
        } else {
            const char input = char(byte);
            addCode(byte, &input, 1);
        }
    }
    if (!hasCodeTable_) {
        codes_.clear();
        codeForUnit_.clear();
    }
}
