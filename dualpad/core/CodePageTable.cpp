/*
 * Finds out what a code page contains by feeding its converter every one-byte and, after lead
 * bytes, every two-byte input. The first query that needs the results runs derive(), which settles
 * the lead bytes first because the code table is built from them. Tables are kept by name for the
 * life of the process.
 */
#include "CodePageTable.h"

#include "Converter.h"

#include <QChar>

#include <iterator>
#include <map>

std::shared_ptr<const CodePageTable> CodePageTable::forName(const QByteArray &name) {
    static std::mutex mutex;
    static std::map<QByteArray, std::shared_ptr<const CodePageTable>> tables;
    const std::lock_guard lock(mutex);
    // A new name gets a null entry here, filled below under the same lock, so equal names always
    // yield the same pointer, which CodePage's equality compares.
    auto &table = tables[name];
    if (!table)
        table = std::make_shared<CodePageTable>(name);
    return table;
}

CodePageTable::CodePageTable(const QByteArray &name)
    : name_(name) {}

bool CodePageTable::isKnown() const {
    derive();
    return known_;
}

const std::bitset<256> &CodePageTable::leadBytes() const {
    derive();
    return leadBytes_;
}

bool CodePageTable::hasCodeTable() const {
    derive();
    return hasCodeTable_;
}

void CodePageTable::derive() const {
    // The accessors are const and the table is shared, so concurrent first callers wait here until
    // one of them has filled the fields.
    std::call_once(derived_, [this] {
        const auto converter = Converter::open(name_);
        known_ = converter->isValid();
        if (known_ && deriveLeadBytes(*converter))
            deriveCodes(*converter);
    });
}

// A lead byte is one the converter calls incomplete on its own, in a code page whose every
// incomplete byte is completed by one more byte. Code pages with longer sequences (UTF-8) have no
// lead bytes in this sense: their continuation bytes are never line-break bytes.
// Returns whether every code is one or two bytes long.
bool CodePageTable::deriveLeadBytes(Converter &converter) const {
    char16_t output[8];
    std::bitset<256> incomplete;
    for (int byte = 0; byte < 256; ++byte) {
        const char input = char(byte);
        incomplete[byte] = converter.decode(&input, 1, output, std::size(output)).stop ==
                           Converter::Stop::Incomplete;
    }
    for (int lead = 0; lead < 256; ++lead) {
        if (!incomplete[lead])
            continue;
        for (int trail = 0; trail < 256; ++trail) {
            const char input[2] = {char(lead), char(trail)};
            // In UTF-8, for example, E3 81 still waits for a third byte. Returning here leaves
            // leadBytes_ empty and the code table unbuilt.
            if (converter.decode(input, 2, output, std::size(output)).stop ==
                Converter::Stop::Incomplete)
                return false;
        }
    }
    leadBytes_ = incomplete;
    return true;
}

void CodePageTable::deriveCodes(Converter &converter) const {
    codes_.assign(0x10000, Code{});
    codeForUnit_.assign(0x10000, -1);
    hasCodeTable_ = true;
    const auto addCode = [&](int index, const char *input, qsizetype size) {
        char16_t units[8];
        const auto decoded = converter.decode(input, size, units, std::size(units));
        // Bytes that do not decode as one whole code keep the Invalid kind they were assigned
        // above.
        if (decoded.stop != Converter::Stop::None || decoded.consumed != size)
            return;
        // An entry has room for one UTF-16 unit only, so a single code that needs more, or half a
        // pair, rules out the whole table and ends both loops below.
        if (decoded.produced != 1 || QChar::isSurrogate(units[0])) {
            hasCodeTable_ = false;
            return;
        }
        char back[8];
        const auto encoded = converter.encode(units, 1, back, sizeof back);
        // When several codes decode to one character, only the one the converter writes back is
        // RoundTrip and enters codeForUnit_; the others become Duplicate.
        const bool same =
            encoded.stop == Converter::Stop::None &&
            QByteArray(back, encoded.produced) == QByteArray::fromRawData(input, size);
        codes_[index] = {units[0], same ? Kind::RoundTrip : Kind::Duplicate};
        if (same)
            codeForUnit_[units[0]] = index;
    };
    for (int byte = 0; byte < 256 && hasCodeTable_; ++byte) {
        if (leadBytes_[byte]) {
            for (int trail = 0; trail < 256 && hasCodeTable_; ++trail) {
                const char input[2] = {char(byte), char(trail)};
                // Lead 82 and trail A0 give index 82A0.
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
