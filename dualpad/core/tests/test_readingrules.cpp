/*
 * Feeds byte strings to EditorTextFile::applyReadingRules and compares the result with the bytes
 * expected. The rules seen here turn a lone CR or LF into CR LF, end the text at the first NUL,
 * and take a lead byte of the double-byte code page together with the byte after it, so that a CR
 * or LF in that place is no break. One table of rows serves two tests: the first runs the rows as
 * they are and once more on their own result, the other shifts them through a longer text.
 */
#include "CodePage.h"
#include "EditorTextFile.h"

#include <QTest>

#include <cctype>

// The reading rules on bytes, for a double-byte code page and for UTF-8.
class TestReadingRules : public QObject {
    Q_OBJECT

private slots:
    void rules_data();
    void rules();
    void rulesWhereverTheBytesFall_data() { rules_data(); }
    void rulesWhereverTheBytesFall();
    void fileAlreadyInShapeIsNotCopied();
};

void TestReadingRules::rules_data() {
    QTest::addColumn<QByteArray>("codePage");
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray cp932 = "CP932";
    const QByteArray utf8 = "UTF-8";
    const auto row = [](const char *name, const QByteArray &codePage, const QByteArray &raw,
                        const QByteArray &expected) {
        QTest::newRow(name) << codePage << raw << expected;
    };
    row("empty", cp932, "", "");
    row("CR LF stays", cp932, "a\r\nb\r\n", "a\r\nb\r\n");
    row("lone CR", cp932, "a\rb\r", "a\r\nb\r\n");
    row("lone LF", cp932, "a\nb\n", "a\r\nb\r\n");
    row("LF first", cp932, "\nb", "\r\nb");
    row("LF CR is two breaks", cp932, "a\n\rb", "a\r\n\r\nb");
    row("CR CR LF is two breaks", cp932, "a\r\r\nb", "a\r\n\r\nb");
    // The length is given because a QByteArray made from a plain literal would stop at the NUL.
    row("text ends at NUL", cp932, QByteArray("ab\0cd", 5), "ab");
    row("NUL first", cp932, QByteArray("\0\r", 2), "");
    row("NUL after a lead byte", cp932, QByteArray("a\x81\0\n", 4), "a\x81");
    row("lead byte at the end stays", cp932, "a\x81", "a\x81");
    row("LF after a lead byte is its trail", cp932, "\x81\nb", "\x81\nb");
    // The CR belongs to 0x81 and stays, so the LF is left alone and becomes CR LF: 81 0D 0A turns
    // into 81 0D 0D 0A.
    row("CR after a lead byte, then LF", cp932, "\x81\r\n", "\x81\r\r\n");
    row("last lead byte 0xFC", cp932, "\xfc\r", "\xfc\r");
    row("first lead byte 0x81 and 0xE0", cp932, "\x81\r\xe0\n", "\x81\r\xe0\n");
    row("0x80 and 0xA0 are no lead bytes", cp932, "\x80\r\xa0\n", "\x80\r\n\xa0\r\n");
    row("0xFD is no lead byte", cp932, "\xfd\n", "\xfd\r\n");
    row("double-byte character before a break", cp932, "\x82\xa0\n\x82\xa2",
        "\x82\xa0\r\n\x82\xa2");
    row("trail byte 0x5C", cp932, "\x95\x5c\n", "\x95\x5c\r\n");
    // Lead bytes pair up from the left, so 81 81 is one character and the CR behind it a break.
    // With three of them, the last 81 takes the CR.
    row("even run of lead bytes", cp932, "\x81\x81\r\x81\x81\x81\x81\n",
        "\x81\x81\r\n\x81\x81\x81\x81\r\n");
    row("odd run of lead bytes", cp932, "\x81\x81\x81\r\n", "\x81\x81\x81\r\r\n");
    row("run after a trail outside the lead range", cp932, "\x82\xa0\x81\n", "\x82\xa0\x81\n");
    row("lead byte at the start", cp932, "\x81\n\n", "\x81\n\r\n");
    row("UTF-8 has no lead bytes", utf8, "\xe3\n\xc3\r", "\xe3\r\n\xc3\r\n");
    row("UTF-8 NUL", utf8, QByteArray("\xe3\x81\x82\0x", 5), "\xe3\x81\x82");
}

void TestReadingRules::rules() {
    QFETCH(QByteArray, codePage);
    QFETCH(QByteArray, raw);
    QFETCH(QByteArray, expected);
    const QByteArray once = EditorTextFile::applyReadingRules(raw, CodePage(codePage));
    QCOMPARE(once.toHex(' '), expected.toHex(' '));
    QCOMPARE(EditorTextFile::applyReadingRules(once, CodePage(codePage)), once);
}

// The same bytes after up to 17 letters and before a stretch in shape, so that each falls at every
// place of the words of eight bytes that a file in shape is checked in.
void TestReadingRules::rulesWhereverTheBytesFall() {
    QFETCH(QByteArray, codePage);
    QFETCH(QByteArray, raw);
    QFETCH(QByteArray, expected);
    // Followed by more lines where what they follow stays as it is: a letter or CR LF.
    const bool followed = !raw.isEmpty() && !raw.contains('\0') &&
                          (raw.endsWith("\r\n") || std::islower(raw.back()));
    const QByteArray ending = followed ? QByteArray("ab\r\ncd\r\n").repeated(3) : QByteArray();
    for (int letters = 0; letters < 18; ++letters) {
        // The letter x is a whole character in both code pages, so it moves the bytes without
        // changing how they pair. From 0 to 17 letters reach each of the eight places in a word at
        // least twice.
        const QByteArray before(letters, 'x');
        QCOMPARE(EditorTextFile::applyReadingRules(before + raw + ending, CodePage(codePage)).toHex(' '),
                 (before + expected + ending).toHex(' '));
    }
}

void TestReadingRules::fileAlreadyInShapeIsNotCopied() {
    const QByteArray raw = QByteArray("\x82\xa0\r\n").repeated(1000);
    const QByteArray text = EditorTextFile::applyReadingRules(raw, CodePage("CP932"));
    QCOMPARE(text.constData(), raw.constData());
}

QTEST_GUILESS_MAIN(TestReadingRules)
#include "test_readingrules.moc"
