/*
 * Ties a code page name to its shared table and keeps the one code page the process works with.
 * Name and lead byte queries are passed on to the table.
 */
#include "CodePage.h"

#include "CodePageTable.h"

#include <optional>

#ifdef _WIN32
#include <windows.h>
#else
#include <clocale>
#include <langinfo.h>
#endif

namespace {
std::optional<CodePage> &systemCodePage() {
    static std::optional<CodePage> codePage;
    return codePage;
}
} // namespace

CodePage::CodePage(const QByteArray &name)
    : table_(CodePageTable::forName(name)) {}

CodePage CodePage::fromLocale() {
#ifdef _WIN32
    return CodePage("CP" + QByteArray::number(uint(GetACP())));
#else
    // A C program starts in the "C" locale, so without this call nl_langinfo would report that
    // locale's codeset, not the user's.
    std::setlocale(LC_ALL, "");
    return CodePage(nl_langinfo(CODESET));
#endif
}

CodePage CodePage::system() {
    auto &codePage = systemCodePage();
    if (!codePage)
        codePage = fromLocale();
    return *codePage;
}

void CodePage::setSystem(const CodePage &codePage) {
    systemCodePage() = codePage;
}

QByteArray CodePage::name() const {
    return table_->name();
}

const std::bitset<256> &CodePage::leadBytes() const {
    return table_->leadBytes();
}
