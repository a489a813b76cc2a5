#pragma once

#include "CodePage.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

// The bridge between the bytes of an editor text file and the Unicode text a pane shows, so that
// every file comes back byte for byte. Each valid character shows as itself; what would not come
// back as the same bytes is an exact-byte span: one character of the text that stands for bytes
// of its own. Bytes that are no character, and characters a text pane cannot hold as themselves,
// show as the replacement mark; valid codes the converter writes back as other bytes (duplicate
// codes) show as their character. Most files have no span at all.
namespace ExactText {

inline constexpr char16_t replacementMark = 0xFFFD;

struct Span {
    qsizetype position = 0; // in UTF-16 units of the text
    qsizetype length = 0;   // the character it stands on, or the run's units, in UTF-16 units
    QByteArray bytes;
    // A run stands for a stretch of UTF-8 with ill-formed bytes in it, and for what lies between
    // them: each ill-formed byte is a unit of its own, each CR LF is '\n' and each well-formed
    // sequence its character (a replacement mark where the pane cannot hold it), so that the bytes
    // of each part of it follow from its bytes alone (cutRun). A file of another code page read as
    // UTF-8 is a few runs, not a span a byte.
    bool run = false;

    friend bool operator==(const Span &, const Span &) = default;
};

inline Span shifted(Span span, qsizetype by) {
    span.position += by;
    return span;
}

// Cuts a run at `at` units from its start (0 < at < length): the parts before and from there on,
// runs or spans of one character, at positions of the text; a character that `at` falls inside
// (the halves of a pair) is a span of its own at the start of the second part.
std::pair<QList<Span>, QList<Span>> cutRun(const Span &run, qsizetype at);

enum class Spans {
    EachCharacter, // a span a character
    Runs,          // in UTF-8, spans near each other joined into runs, as a pane keeps them
};

struct Decoded {
    QString text;
    QList<Span> spans; // in order of position, never overlapping
};

// CR LF becomes '\n'; any other byte sequence is kept through a span if need be.
Decoded decode(const QByteArray &bytes, const CodePage &codePage,
               Spans spans = Spans::EachCharacter);

// '\n' and U+2029 (a text document's block break) become CR LF; a span gives its bytes; a
// character the code page cannot represent becomes the converter's replacement, "?".
QByteArray encode(QStringView text, const QList<Span> &spans, const CodePage &codePage);

// Characters a text document turns into something else: line and block breaks, its frame marks
// and the object mark.
constexpr bool paneHoldsAsIs(char32_t character) {
    return character != u'\r' && character != u'\n' && character != 0x2029 && character != 0xFDD0 &&
           character != 0xFDD1 && character != 0xFFFC;
}

} // namespace ExactText
