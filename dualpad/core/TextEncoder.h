#pragma once

#include "CodePage.h"
#include "Converter.h"

#include <QByteArray>
#include <QStringView>

class CodePageTable;

// Encodes pane text into the bytes of a code page: through the derived table where there is one,
// else through the converter. A line break becomes CR LF, and a character the code page cannot
// represent the converter's replacement, "?".
class TextEncoder {
public:
    explicit TextEncoder(const CodePage &codePage);

    void encode(QStringView text);

    void append(const QByteArray &bytes) { bytes_.append(bytes); }
    QByteArray take() { return std::move(bytes_); }

private:
    void encodeWithTable(QStringView text);

    void encodeLines(QStringView text);

    void encodeStretch(QStringView text);

    static qsizetype characterLength(QStringView text, qsizetype at);

    QByteArray convertCharacter(QStringView character);

    QByteArray convertOrEmpty(QStringView text);

    const CodePageTable &table_;
    std::unique_ptr<Converter> converter_;
    QByteArray replacement_;
    QByteArray bytes_;
};
