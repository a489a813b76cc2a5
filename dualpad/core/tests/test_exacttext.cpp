#include "CodePage.h"
#include "CodePageTable.h"
#include "Converter.h"
#include "ExactText.h"

#include <QCryptographicHash>
#include <QTest>

using ExactText::replacementMark;

namespace {
QString mark() {
    return QString(QChar(replacementMark));
}

QByteArray roundTrip(const QByteArray &bytes, const CodePage &codePage) {
    const ExactText::Decoded decoded = ExactText::decode(bytes, codePage);
    return ExactText::encode(decoded.text, decoded.spans, codePage);
}
} // namespace

// File bytes to pane text and back: every byte string comes back as itself, valid characters
// show as themselves and what is no character shows as the replacement mark.
class TestExactText : public QObject {
    Q_OBJECT

private slots:
    void decodeShowsAndEncodeGivesBack_data();
    void decodeShowsAndEncodeGivesBack();
    void everyCodeOfCodePage932();
    void everyDuplicateCodeKeepsItsBytes();
    void everyUnicodeCharacterInUtf8();
    void unrepresentableCharactersBecomeReplacement_data();
    void unrepresentableCharactersBecomeReplacement();
    void spanBytesReplaceTheirCharacter();
    void asciiInCodePage932AsTheConverterDecodesIt();
    void utf8AsTheConverterDecodesIt();
    void runsCutAnywhereKeepTheirBytes();
};

void TestExactText::decodeShowsAndEncodeGivesBack_data() {
    QTest::addColumn<QByteArray>("codePage");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("spans");
    const QByteArray cp932 = "CP932";
    const QByteArray utf8 = "UTF-8";
    const auto row = [](const char *name, const QByteArray &codePage, const QByteArray &bytes,
                        const QString &shown,
                        int spans) { QTest::newRow(name) << codePage << bytes << shown << spans; };
    row("empty", cp932, "", "", 0);
    row("lines", cp932, "a\r\n\x82\xa0\r\n", u"a\nあ\n"_qs, 0);
    row("backslash stays a backslash", cp932, "\\", "\\", 0);
    row("control bytes as they are", cp932, "\x1a\x1c\x7f", u"\x1a\x1c\x7f"_qs, 0);
    row("half-width kana", cp932, "\xb1", u"ｱ"_qs, 0);
#ifdef Q_OS_WIN
    row("0x80 is U+0080", cp932, "a\x80z", u"a\u0080z"_qs, 0);
#else
    row("stray 0x80", cp932, "a\x80z", "a" + mark() + "z", 1);
#endif
    row("0xA0 and 0xFD..0xFF", cp932, "\xa0\xfd\xfe\xff", mark().repeated(4), 4);
    row("lead byte before CR", cp932, "\x81\r\r\n", mark() + "\n", 1);
    row("lead byte before LF", cp932, "\x81\nb", mark() + "b", 1);
    row("truncated character at the end", cp932, "a\x82", "a" + mark(), 1);
    row("unassigned double-byte code", cp932, "\x85\x40", mark(), 1);
    row("NEC duplicate shows its character", cp932, "\x87\x90\x81\xe0", u"≒≒"_qs, 1);
    row("IBM duplicate shows its character", cp932, "\xed\x40\xfa\x5c", u"纊纊"_qs, 1);
    row("lone CR", cp932, "a\rb", "a" + mark() + "b", 1);
    row("lone LF", cp932, "a\nb", "a" + mark() + "b", 1);
    row("UTF-8 lines", utf8, "a\r\n\xe3\x81\x82", u"a\nあ"_qs, 0);
    row("no-break space", utf8, "a\xc2\xa0z", u"a\u00a0z"_qs, 0);
    row("line separator", utf8, "\xe2\x80\xa8", u"\u2028"_qs, 0);
    row("paragraph separator", utf8, "\xe2\x80\xa9", u"\u2029"_qs, 1);
    row("frame marks", utf8, "\xef\xb7\x90\xef\xb7\x91", mark().repeated(2), 2);
    row("object mark", utf8, "\xef\xbf\xbc", mark(), 1);
    row("byte-order mark stays", utf8,
        "\xef\xbb\xbf"
        "a",
        u"\ufeffa"_qs, 0);
    row("beyond the BMP", utf8, "\xf0\x9f\x98\x80", u"😀"_qs, 0);
    row("beyond the BMP after an invalid byte", utf8, "\xff\xf0\x9f\x98\x80", mark() + u"😀"_qs, 1);
    row("invalid byte", utf8, "a\xffz", "a" + mark() + "z", 1);
    row("overlong slash", utf8, "\xc0\xaf", mark().repeated(2), 2);
    row("encoded surrogate", utf8, "\xed\xa0\x80", mark().repeated(3), 3);
    row("truncated at the end", utf8, "a\xe3\x81", "a" + mark(), 1);
    // Glibc takes any bytes a line break cuts after a lead byte for one cut character; Windows
    // only the beginning of a real one, which no overlong form is.
#ifdef Q_OS_WIN
    row("cut overlong form", utf8, "a\xf0\x80\x80\r\n", "a" + mark().repeated(3) + "\n", 3);
#else
    row("cut overlong form", utf8, "a\xf0\x80\x80\r\n", "a" + mark() + "\n", 1);
#endif
    row("lone CR in UTF-8", utf8, "a\rb\n", "a" + mark() + "b" + mark(), 2);
}

void TestExactText::decodeShowsAndEncodeGivesBack() {
    QFETCH(QByteArray, codePage);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    QFETCH(int, spans);
    const ExactText::Decoded decoded = ExactText::decode(bytes, CodePage(codePage));
    QCOMPARE(decoded.text, shown);
    QCOMPARE(decoded.spans.size(), spans);
    const QByteArray back = ExactText::encode(decoded.text, decoded.spans, CodePage(codePage));
    QCOMPARE(back.toHex(' '), bytes.toHex(' '));
}

// Every single byte and every lead byte with every trail byte, valid or not, in one text.
void TestExactText::everyCodeOfCodePage932() {
    const CodePage codePage("CP932");
    QByteArray bytes;
    for (int lead = 0; lead < 256; ++lead) {
        if (!codePage.isLeadByte(lead)) {
            bytes.append(char(lead));
            continue;
        }
        for (int trail = 0; trail < 256; ++trail)
            bytes.append(char(lead)).append(char(trail));
    }
    // The codes that are no character, counted once through the platform's converter itself:
    // 15360 pairs of the 60 lead bytes less 9604 characters, and the single bytes 0xA0 and
    // 0xFD..0xFF, and 0x80 where glibc rejects it.
#ifdef Q_OS_WIN
    const int noCharacter = 5760;
#else
    const int noCharacter = 5761;
#endif
    const ExactText::Decoded decoded = ExactText::decode(bytes, codePage);
    // Lone CR and LF count among the marks: the pane would take them for line breaks.
    QCOMPARE(decoded.text.count(QChar(replacementMark)), noCharacter + 2);
    QVERIFY(ExactText::encode(decoded.text, decoded.spans, codePage) == bytes);
}

void TestExactText::everyDuplicateCodeKeepsItsBytes() {
    const CodePage codePage("CP932");
    // Derives the table, which code() does not do itself.
    QVERIFY(codePage.table().hasCodeTable());
    int duplicates = 0;
    QByteArray shown; // each duplicate's bytes, then its character in UTF-8
    for (int code = 0x8100; code < 0x10000; ++code) {
        if (codePage.table().code(code).kind != CodePageTable::Kind::Duplicate)
            continue;
        ++duplicates;
        const QByteArray bytes = QByteArray(1, char(code >> 8)) + char(code);
        const ExactText::Decoded decoded = ExactText::decode(bytes, codePage);
        QCOMPARE(decoded.text.size(), 1);
        shown += bytes + decoded.text.toUtf8();
        QCOMPARE(ExactText::encode(decoded.text, decoded.spans, codePage), bytes);
        // Without its span the character is written as the converter writes it.
        QVERIFY(ExactText::encode(decoded.text, {}, codePage) != bytes);
    }
    QCOMPARE(duplicates, 398);
    // The same on glibc and on Windows, taken once from the converters themselves.
    QCOMPARE(QCryptographicHash::hash(shown, QCryptographicHash::Sha256).toHex(),
             QByteArray("9356b43954a2c8ce77934c1d941ee80be3637118a6feaf452db02a0f53837489"));
}

void TestExactText::everyUnicodeCharacterInUtf8() {
    const CodePage codePage("UTF-8");
    QList<char32_t> characters;
    for (char32_t character = 1; character <= 0x10ffff; ++character) {
        if (!QChar::isSurrogate(character))
            characters.append(character);
    }
    const QString text = QString::fromUcs4(characters.constData(), characters.size());
    const QByteArray bytes = text.toUtf8();
    const ExactText::Decoded decoded = ExactText::decode(bytes, codePage);
    QCOMPARE(decoded.spans.size(), 6); // CR, LF, U+2029, U+FDD0, U+FDD1, U+FFFC
    QString shown = text;
    for (const ExactText::Span &span : decoded.spans) {
        if (shown[span.position] != QChar::ParagraphSeparator)
            shown[span.position] = QChar(replacementMark);
    }
    QVERIFY(decoded.text == shown);
    QVERIFY(ExactText::encode(decoded.text, decoded.spans, codePage) == bytes);
}

void TestExactText::unrepresentableCharactersBecomeReplacement_data() {
    QTest::addColumn<QByteArray>("codePage");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("accent in 932") << QByteArray("CP932") << u"aéb"_qs << QByteArray("a?b");
    QTest::newRow("emoji in 932") << QByteArray("CP932") << u"あ😀\n"_qs
                                  << QByteArray("\x82\xa0?\r\n");
    // Glibc writes the yen sign and the overline as the codes that read back as "\\" and "~";
    // the Windows converter has them only as look-alikes ("best fit"), which are never taken.
    // It writes the private-use characters as 0xA0 and 0xFF, which its reader takes for no
    // character.
#ifdef Q_OS_WIN
    QTest::newRow("yen sign in 932") << QByteArray("CP932") << u"¥‾"_qs << QByteArray("??");
    QTest::newRow("private use in 932")
        << QByteArray("CP932") << u"\uf8f0\uf8f3"_qs << QByteArray("\xa0\xff");
#else
    QTest::newRow("yen sign in 932") << QByteArray("CP932") << u"¥‾"_qs << QByteArray("\x5c\x7e");
    QTest::newRow("private use in 932")
        << QByteArray("CP932") << u"\uf8f0\uf8f3"_qs << QByteArray("??");
#endif
    QTest::newRow("lone surrogate in 932")
        << QByteArray("CP932") << QString(QChar(0xd800)) + "z" << QByteArray("?z");
    QTest::newRow("lone surrogate in UTF-8")
        << QByteArray("UTF-8") << "a" + QString(QChar(0xdc00)) + "\nb" << QByteArray("a?\r\nb");
    QTest::newRow("block break in UTF-8")
        << QByteArray("UTF-8") << u"a\u2029b"_qs << QByteArray("a\r\nb");
}

void TestExactText::unrepresentableCharactersBecomeReplacement() {
    QFETCH(QByteArray, codePage);
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(ExactText::encode(text, {}, CodePage(codePage)), bytes);
}

void TestExactText::spanBytesReplaceTheirCharacter() {
    const CodePage codePage("CP932");
    const QList<ExactText::Span> spans{{1, 1, "\x80"}, {3, 1, "\x81\r"}};
    QCOMPARE(ExactText::encode(u"a\uFFFDb\uFFFD\nc"_qs, spans, codePage),
             QByteArray("a\x80"
                        "b\x81\r\r\nc"));
    QCOMPARE(roundTrip("a\x80"
                       "b\x81\r\r\nc",
                       codePage),
             QByteArray("a\x80"
                        "b\x81\r\r\nc"));
}

// Stretches of ASCII are copied as they are where the converter reads each byte as itself.
void TestExactText::asciiInCodePage932AsTheConverterDecodesIt() {
    QByteArray bytes;
    for (int byte = 1; byte < 0x80; ++byte) {
        if (byte != '\r' && byte != '\n')
            bytes += QByteArray(1, char(byte)).repeated(3) + "\x82\xa0";
    }
    const auto converter = Converter::open("CP932");
    QString expected(bytes.size(), Qt::Uninitialized);
    const auto result = converter->decode(bytes.constData(), bytes.size(),
                                          reinterpret_cast<char16_t *>(expected.data()), bytes.size());
    QVERIFY(result.stop == Converter::Stop::None);
    expected.resize(result.produced);
    const ExactText::Decoded decoded = ExactText::decode(bytes, CodePage("CP932"));
    QCOMPARE(decoded.text, expected);
    QVERIFY(decoded.spans.isEmpty());
}

// UTF-8 is checked and decoded without the converter where it is well formed. Every sequence of
// up to two bytes, and of three and four from bytes at the edges of the ranges, inside a line, at
// the end of one, at the end of the text and on its own, decodes as through the converter
// itself, character by character: "UTF8", glibc's other name of it, takes that way.
void TestExactText::utf8AsTheConverterDecodesIt() {
#ifdef Q_OS_WIN
    QSKIP("the converter's own way needs glibc's other name of UTF-8");
#endif
    const QByteArray edges("\x00\x41\x7f\x80\x8f\x90\x9f\xa0\xbf\xc0\xc1\xc2\xdf\xe0\xed\xef"
                           "\xf0\xf4\xf5\xff",
                           20);
    QList<QByteArray> sequences{"\xff\xef\xbb\xbf", "\xff\xe2\x80\xa9", "\xff\xef\xbf\xbc", "\xff\r",
                                "\xff\n", "\xc3\xa9\xff\xf0\x9f\x98\x80\xff", "\xfc\x80\x80\x80\x80\x80"};
    for (int first = 0x80; first < 0x100; ++first) {
        for (int second = 0; second < 0x100; ++second)
            sequences.append(QByteArray(1, char(first)) + char(second));
        for (const char second : edges) {
            for (const char third : edges) {
                const QByteArray three = QByteArray(1, char(first)) + second + third;
                sequences.append(three);
                for (const char fourth : edges.first(first >= 0xe0 ? 20 : 0))
                    sequences.append(three + fourth);
            }
        }
    }
    QByteArray lines;
    for (const QByteArray &sequence : std::as_const(sequences))
        lines += "a" + sequence + "bcdefghijk\r\na" + sequence + "\r\n";
    // Each on its own too, where a text well formed whole takes another way.
    QList<QByteArray> texts{lines};
    for (const QByteArray &sequence : std::as_const(sequences))
        texts.append("a" + sequence + "b");
    for (int first = 0xc0; first < 0x100; first += 3)
        texts.append("a" + QByteArray(1, char(first)) + edges.sliced(first % 16, 2));
    for (const QByteArray &text : std::as_const(texts)) {
        const ExactText::Decoded decoded = ExactText::decode(text, CodePage("UTF-8"));
        const ExactText::Decoded expected = ExactText::decode(text, CodePage("UTF8"));
        QVERIFY2(decoded.text == expected.text, qPrintable(text.left(20).toHex()));
        QVERIFY2(decoded.spans == expected.spans, qPrintable(text.left(20).toHex()));
        const ExactText::Decoded runs =
            ExactText::decode(text, CodePage("UTF-8"), ExactText::Spans::Runs);
        QVERIFY(runs.text == expected.text);
        QVERIFY(ExactText::encode(runs.text, runs.spans, CodePage("UTF-8")) == text);
    }
}

// Code page 932 read as UTF-8 is a few runs; each cut anywhere gives two parts whose bytes are
// those of their characters and together the run's.
void TestExactText::runsCutAnywhereKeepTheirBytes() {
    const CodePage utf8("UTF-8");
    const QByteArray bytes = QByteArray("\x82\xa0\x88\x9f\x83\x41\xe3\x81\x82\xff\xf0\x9f\x98\x80"
                                        "\xfe\r\n\x81\x40\xe2\x80\xa9\xc3\xa9\x8a")
                                 .repeated(40) +
                             "\r\nend";
    const ExactText::Decoded runs = ExactText::decode(bytes, utf8, ExactText::Spans::Runs);
    const ExactText::Decoded characters = ExactText::decode(bytes, utf8);
    QCOMPARE(runs.text, characters.text);
    QVERIFY(runs.spans.size() * 50 < characters.spans.size());
    QVERIFY(ExactText::encode(runs.text, runs.spans, utf8) == bytes);
    // What the bytes of a part show, followed by enough ASCII that no sequence is cut.
    const QByteArray after(9, 'A');
    const auto shownBy = [&](const QByteArray &bytes) {
        return ExactText::decode(bytes + after, utf8).text.chopped(after.size());
    };
    int pairsCut = 0;
    for (const ExactText::Span &run : runs.spans) {
        QVERIFY(run.run || run.length == 1);
        for (qsizetype at = 1; at < run.length; ++at) {
            const auto [before, after] = ExactText::cutRun(run, at);
            QByteArray joined;
            qsizetype next = run.position;
            for (const ExactText::Span &part : before + after) {
                QCOMPARE(part.position, next);
                next += part.length;
                joined += part.bytes;
                QCOMPARE(shownBy(part.bytes), runs.text.sliced(part.position, part.length));
            }
            QCOMPARE(next, run.position + run.length);
            QCOMPARE(joined, run.bytes);
            QCOMPARE(before.isEmpty() ? run.position : before.back().position + before.back().length,
                     after.front().position);
            pairsCut += after.front().position < run.position + at;
        }
    }
    QVERIFY(pairsCut > 0);
}

QTEST_GUILESS_MAIN(TestExactText)
#include "test_exacttext.moc"
