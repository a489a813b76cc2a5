#pragma once

#include <QByteArray>

#include <bitset>
#include <memory>
#include <mutex>
#include <vector>

class Converter;

// What the converter knows about one code page, derived from it at run time and only when first
// asked: the lead bytes and, for a code page made of single- and double-byte codes that each stand
// for one UTF-16 unit, a table of every code with its character and whether the converter writes
// that character back as the same bytes. One table per code page name is shared by the process.
class CodePageTable {
public:
    static std::shared_ptr<const CodePageTable> forName(const QByteArray &name);
    explicit CodePageTable(const QByteArray &name);

    QByteArray name() const { return name_; }
    bool isKnown() const;
    // The bytes that begin a two-byte code; none in a code page with longer codes (UTF-8).
    const std::bitset<256> &leadBytes() const;
    bool isLeadByte(unsigned char byte) const { return leadBytes()[byte]; }

    enum class Kind : quint8 { Invalid, RoundTrip, Duplicate };
    struct Code {
        char16_t unit = 0;
        Kind kind = Kind::Invalid;
    };
    bool hasCodeTable() const;
    // These two are read once per character, so they do not derive the table themselves: ask
    // them only after hasCodeTable() answered true.
    // index: a single byte, or lead << 8 | trail
    Code code(int index) const { return codes_[index]; }
    // The code that holds the unit and comes back as itself, or -1.
    int codeFor(char16_t unit) const { return codeForUnit_[unit]; }

private:
    void derive() const;
    bool deriveLeadBytes(Converter &converter) const;
    void deriveCodes(Converter &converter) const;

    QByteArray name_;
    mutable std::once_flag derived_;
    mutable bool known_ = false;
    mutable bool hasCodeTable_ = false;
    mutable std::bitset<256> leadBytes_;
    mutable std::vector<Code> codes_;
    mutable std::vector<int> codeForUnit_;
};
