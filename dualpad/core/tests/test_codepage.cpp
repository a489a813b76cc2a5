/*
 * Holds CodePage and its CodePageTable against facts about code page 932 and UTF-8: which bytes
 * lead a two-byte character, which codes come back as other bytes, and which are no characters.
 * The expectations are split by platform where the converters differ. On Windows the locale test
 * compares with GetACP(); elsewhere locales come from LOCPATH or are made on the spot and tried in
 * a child process. The system code page is state of the whole process, so the test that sets it
 * stands last.
 */
#include "CodePage.h"
#include "CodePageTable.h"

#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include "OrdinaryUser.h"

#include <clocale>
#include <unistd.h>
#endif

class TestCodePage : public QObject {
    Q_OBJECT

private slots:
    void leadBytesOfCodePage932();
    void utf8HasNoLeadBytes();
    void duplicateCodesOfCodePage932();
    void codesTheConvertersDisagreeOn();
#ifdef Q_OS_WIN
    void fromLocaleIsTheAnsiCodePage();
#else
    void fromLocale_data();
    void fromLocale();
    void localeMadeWithoutRoot();
    void namesOfOneConverterAgree();
#endif
    void systemIsWhatWasSet();
};

void TestCodePage::leadBytesOfCodePage932() {
    const CodePage codePage("CP932");
    for (int byte = 0; byte < 256; ++byte) {
        const bool lead = (byte >= 0x81 && byte <= 0x9f) || (byte >= 0xe0 && byte <= 0xfc);
        // The byte is passed along in hexadecimal, so that a failure names the one out of 256 that
        // disagrees.
        QVERIFY2(codePage.isLeadByte(byte) == lead, qPrintable(QString::number(byte, 16)));
    }
}

void TestCodePage::utf8HasNoLeadBytes() {
    const CodePage codePage("UTF-8");
    for (int byte = 0; byte < 256; ++byte)
        QVERIFY(!codePage.isLeadByte(byte));
    QVERIFY(!codePage.table().hasCodeTable());
}

// Glibc and the Windows converter alike write 398 valid codes back as other bytes, the same
// ones; the table must know each of them.
void TestCodePage::duplicateCodesOfCodePage932() {
    const CodePageTable &table = CodePage("CP932").table();
    QVERIFY(table.hasCodeTable());
    // An index below 0x100 is a single byte; above that the high byte leads, so 0x82a0 stands for
    // the bytes 82 A0. The comparison adds 1 for a duplicate and 0 for any other kind.
    int duplicates = 0;
    for (int index = 0; index < 0x10000; ++index)
        duplicates += table.code(index).kind == CodePageTable::Kind::Duplicate;
    QCOMPARE(duplicates, 398);
    QCOMPARE(table.code(0x8790).kind, CodePageTable::Kind::Duplicate);
    QCOMPARE(table.code(0x81e0).kind, CodePageTable::Kind::RoundTrip);
    // The pair 0x8790 and 0x81e0 decodes to one unit, but just 0x81e0 is marked as the code that
    // comes back. Saving 0x8790 from its unit alone would therefore change bytes of the file.
    QCOMPARE(table.code(0x8790).unit, table.code(0x81e0).unit);
    QCOMPARE(table.code(0xed40).kind, CodePageTable::Kind::Duplicate);
    QCOMPARE(table.code(0xed40).unit, table.code(0xfa5c).unit);
    QCOMPARE(table.codeFor(u'\\'), 0x5c);
    QCOMPARE(table.code(0x82a0).unit, u'あ');
}

// Glibc rejects the lone byte 0x80; the Windows converter reads it as U+0080 and writes that back
// as 0x80. 0xA0 and 0xFD..0xFF are no characters for either.
void TestCodePage::codesTheConvertersDisagreeOn() {
    const CodePageTable &table = CodePage("CP932").table();
    QVERIFY(table.hasCodeTable());
#ifdef Q_OS_WIN
    QCOMPARE(table.code(0x80).kind, CodePageTable::Kind::RoundTrip);
    QCOMPARE(table.code(0x80).unit, u'\x80');
    QCOMPARE(table.codeFor(u'\x80'), 0x80);
#else
    QCOMPARE(table.code(0x80).kind, CodePageTable::Kind::Invalid);
    // A unit with no code gives -1, which no code can equal, since codes start at 0.
    QCOMPARE(table.codeFor(u'\x80'), -1);
#endif
    for (const int byte : {0xa0, 0xfd, 0xfe, 0xff})
        QCOMPARE(table.code(byte).kind, CodePageTable::Kind::Invalid);
}

#ifdef Q_OS_WIN
// Under the Japanese locale, wine's GetACP() is 932 as Windows' is on a Japanese system.
void TestCodePage::fromLocaleIsTheAnsiCodePage() {
    const CodePage codePage = CodePage::fromLocale();
    QCOMPARE(codePage.name(), "CP" + QByteArray::number(uint(GetACP())));
    QVERIFY(codePage.table().isKnown());
    // UTF-8 has no code table, so a system set to it passes by the second condition.
    QVERIFY(codePage.table().hasCodeTable() || GetACP() == CP_UTF8);
}
#else
void TestCodePage::fromLocale_data() {
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<QByteArray>("codeset");
    QTest::newRow("Windows-31J") << QByteArray("ja_JP.CP932") << QByteArray("WINDOWS-31J");
    QTest::newRow("UTF-8") << QByteArray("ja_JP.UTF-8") << QByteArray("UTF-8");
}

void TestCodePage::fromLocale() {
    QFETCH(QByteArray, locale);
    QFETCH(QByteArray, codeset);
    const QByteArray localePath = qgetenv("LOCPATH");
    if (localePath.isEmpty() || !QFile::exists(localePath + '/' + locale))
        QSKIP("the generated locales are not there (LOCPATH)");
    const QByteArray before = qgetenv("LC_ALL");
    qputenv("LC_ALL", locale);
    const CodePage codePage = CodePage::fromLocale();
    // Put back before the comparison, which returns from the function when it fails and would
    // leave the next tests under this locale.
    qputenv("LC_ALL", before);
    std::setlocale(LC_ALL, "C");
    QCOMPARE(codePage.name(), codeset);
}

// A user without root makes the locale into a folder of their own and points LOCPATH at it.
void TestCodePage::localeMadeWithoutRoot() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // QTemporaryDir makes a folder for its owner alone. Under root the child runs as another user
    // and could not write the locale there without this; for an ordinary user the call changes
    // nothing.
    QCOMPARE(::chown(QFile::encodeName(folder.path()).constData(), OrdinaryUser::userId(),
                     OrdinaryUser::groupId()),
             0);
    const QString locale = folder.filePath("ja_JP.CP932");
    // An empty result means exit code 0 with nothing printed; any other ending comes back as
    // "(failed)".
    QCOMPARE(OrdinaryUser::run("localedef", {"-f", "WINDOWS-31J", "-i", "ja_JP", locale}),
             QByteArray());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LOCPATH", folder.path());
    // Set in the child's environment, so this process keeps its own locale.
    environment.insert("LC_ALL", "ja_JP.CP932");
    QCOMPARE(OrdinaryUser::run(EDITORTEXTFILE_CHILD, {"codepage"}, environment),
             QByteArray("WINDOWS-31J"));
}
// The locale names code page 932 "WINDOWS-31J"; glibc knows the same converter as "CP932".
void TestCodePage::namesOfOneConverterAgree() {
    const CodePageTable &locale = CodePage("WINDOWS-31J").table();
    const CodePageTable &number = CodePage("CP932").table();
    QVERIFY(locale.hasCodeTable() && number.hasCodeTable());
    for (int index = 0; index < 0x10000; ++index) {
        QCOMPARE(locale.code(index).unit, number.code(index).unit);
        QCOMPARE(locale.code(index).kind, number.code(index).kind);
    }
}
#endif

void TestCodePage::systemIsWhatWasSet() {
    // Two different values are set in turn, so a system code page that ignored the setter would
    // fail at one of them.
    CodePage::setSystem(CodePage("UTF-8"));
    QCOMPARE(CodePage::system().name(), QByteArray("UTF-8"));
    CodePage::setSystem(CodePage("CP932"));
    QCOMPARE(CodePage::system().name(), QByteArray("CP932"));
    QVERIFY(CodePage::system() == CodePage("CP932"));
    QVERIFY(!(CodePage::system() == CodePage("UTF-8")));
}

QTEST_GUILESS_MAIN(TestCodePage)
#include "test_codepage.moc"
