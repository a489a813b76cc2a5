#include "CodePage.h"
#include "CodePageTable.h"
#include "OrdinaryUser.h"

#include <QTemporaryDir>
#include <QTest>

#include <clocale>
#include <unistd.h>

class CodePageTest : public QObject {
    Q_OBJECT

private slots:
    void leadBytesOfCodePage932();
    void utf8HasNoLeadBytes();
    void duplicateCodesOfCodePage932();
    void fromLocale_data();
    void fromLocale();
    void localeMadeWithoutRoot();
    void systemIsWhatWasSet();
};

void CodePageTest::leadBytesOfCodePage932() {
    const CodePage codePage("WINDOWS-31J");
    for (int byte = 0; byte < 256; ++byte) {
        const bool lead = (byte >= 0x81 && byte <= 0x9f) || (byte >= 0xe0 && byte <= 0xfc);
        QVERIFY2(codePage.isLeadByte(byte) == lead, qPrintable(QString::number(byte, 16)));
    }
}

void CodePageTest::utf8HasNoLeadBytes() {
    const CodePage codePage("UTF-8");
    for (int byte = 0; byte < 256; ++byte)
        QVERIFY(!codePage.isLeadByte(byte));
    QVERIFY(!codePage.table().hasCodeTable());
}

// The converter writes 398 valid codes back as other bytes; the table must know each of them.
void CodePageTest::duplicateCodesOfCodePage932() {
    const CodePageTable &table = CodePage("WINDOWS-31J").table();
    QVERIFY(table.hasCodeTable());
    int duplicates = 0;
    for (int index = 0; index < 0x10000; ++index)
        duplicates += table.code(index).kind == CodePageTable::Kind::Duplicate;
    QCOMPARE(duplicates, 398);
    QCOMPARE(table.code(0x8790).kind, CodePageTable::Kind::Duplicate);
    QCOMPARE(table.code(0x81e0).kind, CodePageTable::Kind::RoundTrip);
    QCOMPARE(table.code(0x8790).unit, table.code(0x81e0).unit);
    QCOMPARE(table.code(0xed40).kind, CodePageTable::Kind::Duplicate);
    QCOMPARE(table.code(0xed40).unit, table.code(0xfa5c).unit);
    QCOMPARE(table.codeFor(u'\\'), 0x5c);
    QCOMPARE(table.code(0x82a0).unit, u'あ');
}

void CodePageTest::fromLocale_data() {
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<QByteArray>("codeset");
    QTest::newRow("Windows-31J") << QByteArray("ja_JP.CP932") << QByteArray("WINDOWS-31J");
    QTest::newRow("UTF-8") << QByteArray("ja_JP.UTF-8") << QByteArray("UTF-8");
}

void CodePageTest::fromLocale() {
    QFETCH(QByteArray, locale);
    QFETCH(QByteArray, codeset);
    const QByteArray localePath = qgetenv("LOCPATH");
    if (localePath.isEmpty() || !QFile::exists(localePath + '/' + locale))
        QSKIP("the generated locales are not there (LOCPATH)");
    const QByteArray before = qgetenv("LC_ALL");
    qputenv("LC_ALL", locale);
    const CodePage codePage = CodePage::fromLocale();
    qputenv("LC_ALL", before);
    std::setlocale(LC_ALL, "C");
    QCOMPARE(codePage.name(), codeset);
}

// A user without root makes the locale into a folder of their own and points LOCPATH at it.
void CodePageTest::localeMadeWithoutRoot() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QCOMPARE(::chown(QFile::encodeName(folder.path()).constData(), OrdinaryUser::userId(),
                     OrdinaryUser::groupId()),
             0);
    const QString locale = folder.filePath("ja_JP.CP932");
    QCOMPARE(OrdinaryUser::run("localedef", {"-f", "WINDOWS-31J", "-i", "ja_JP", locale}),
             QByteArray());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LOCPATH", folder.path());
    environment.insert("LC_ALL", "ja_JP.CP932");
    QCOMPARE(OrdinaryUser::run(EDITORTEXTFILE_CHILD, {"codepage"}, environment),
             QByteArray("WINDOWS-31J"));
}

void CodePageTest::systemIsWhatWasSet() {
    CodePage::setSystem(CodePage("UTF-8"));
    QCOMPARE(CodePage::system().name(), QByteArray("UTF-8"));
    CodePage::setSystem(CodePage("WINDOWS-31J"));
    QCOMPARE(CodePage::system().name(), QByteArray("WINDOWS-31J"));
    QVERIFY(CodePage::system() == CodePage("WINDOWS-31J"));
}

QTEST_GUILESS_MAIN(CodePageTest)
#include "test_codepage.moc"
