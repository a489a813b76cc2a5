#pragma once

#include <QByteArray>

#include <bitset>
#include <memory>

class CodePageTable;

// A code page by the name its converter knows: "CP" and the number of a Windows code page
// ("CP932") or "UTF-8" on every platform, and on Linux any other name of glibc iconv
// ("WINDOWS-31J", as the locale names code page 932). A cheap value: what it knows is derived from
// the converter on first use and shared by every copy of the same name.
class CodePage {
public:
    explicit CodePage(const QByteArray &name);

    // The codeset of the user's locale, or the ANSI code page on Windows. Sets the process locale
    // from the environment first, which is why main() asks before creating the application.
    static CodePage fromLocale();
    // The process's code page: what setSystem gave, else fromLocale().
    static CodePage system();
    static void setSystem(const CodePage &codePage);

    QByteArray name() const;
    const std::bitset<256> &leadBytes() const;
    bool isLeadByte(unsigned char byte) const { return leadBytes()[byte]; }
    const CodePageTable &table() const { return *table_; }

    friend bool operator==(const CodePage &left, const CodePage &right) {
        return left.table_ == right.table_;
    }

private:
    std::shared_ptr<const CodePageTable> table_;
};
