#include "CodePage.h"
#include "EditorTextFile.h"
#include "ExactText.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_WIN
#include <windows.h>

#include <psapi.h> // after windows.h, which it needs
#else
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#endif

namespace {
const CodePage cp932("CP932");

QByteArray contents(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

void put(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

long peakKilobytes() {
#ifdef Q_OS_WIN
    PROCESS_MEMORY_COUNTERS counters{};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return long(counters.PeakWorkingSetSize / 1024);
#else
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
#endif
}

QString cannotOpen(const QString &path) {
    return u"ファイル "_qs + path + u" は開けません"_qs;
}

QString cannotCreate(const QString &path) {
    return u"ファイル "_qs + path + u" を作成できません"_qs;
}

const QString tooLarge = u"文字列の大きさが メモ の制限を越えました"_qs;
const QString writeError = u"ストリームへの書き込みエラー"_qs;

#ifdef Q_OS_UNIX
// Lowers the largest file this process may write, as a full disk would stop it.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved_;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit saved_{};
    void (*previousHandler_)(int);
};
#endif
} // namespace

// Reading and writing real files, and every failure tried for real.
class EditorTextFileTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void readAppliesTheRules();
    void nativePathsWork();
    void realFilesComeBackAfterTheRules_data();
    void realFilesComeBackAfterTheRules();
    void readFailures_data();
    void readFailures();
    void overLargeFileIsRefusedBeforeReading();
    void largestTextIsAccepted();
    void textGrowingPastTheLimitIsRefused();
    void endlessDeviceIsRefused();
    void writeReplacesTheFile();
    void writeFailures_data();
    void writeFailures();
    void readOnlyTargetIsLeftAsItWas();
    void fullDiskLeavesTheFileAsItWas();

private:
    QString path(const QString &name) const { return directory_->filePath(name); }
    std::unique_ptr<QTemporaryDir> directory_;
};

void EditorTextFileTest::init() {
    directory_ = std::make_unique<QTemporaryDir>();
    QVERIFY(directory_->isValid());
}

void EditorTextFileTest::readAppliesTheRules() {
    put(path("lf.txt"), QByteArray("a\nb\r\x81\n\0tail", 10));
    const auto result = EditorTextFile::read(path("lf.txt"), cp932);
    QCOMPARE(result.failure, QString());
    QCOMPARE(result.bytes, QByteArray("a\r\nb\r\n\x81\n"));
}

// Windows paths come with backslashes and a drive letter; a message shows the path as given.
void EditorTextFileTest::nativePathsWork() {
    const QString native = QDir::toNativeSeparators(path("native.txt"));
    QCOMPARE(EditorTextFile::write(native, "a\r\n"), QString());
    QCOMPARE(contents(path("native.txt")), QByteArray("a\r\n"));
    QCOMPARE(EditorTextFile::read(native, cp932).bytes, QByteArray("a\r\n"));
    const QString missing = QDir::toNativeSeparators(path("missing.txt"));
    QCOMPARE(EditorTextFile::read(missing, cp932).failure, cannotOpen(missing));
    const QString inFolder = QDir::toNativeSeparators(path("nowhere/a.txt"));
    QCOMPARE(EditorTextFile::write(inFolder, "a"), cannotCreate(inFolder));
}

void EditorTextFileTest::realFilesComeBackAfterTheRules_data() {
    QTest::addColumn<QString>("file");
    const QString shared = qEnvironmentVariable("SHARED_TESTDATA");
    if (shared.isEmpty())
        QSKIP("SHARED_TESTDATA is not set");
    const QDir folder(shared + "/real-text");
    if (folder.entryList(QDir::Files).isEmpty())
        QSKIP("the real text files are not there");
    for (const QString &name : folder.entryList(QDir::Files))
        QTest::newRow(qPrintable(name)) << folder.filePath(name);
}

void EditorTextFileTest::realFilesComeBackAfterTheRules() {
    QFETCH(QString, file);
    const QByteArray raw = contents(file);
    const auto result = EditorTextFile::read(file, cp932);
    QCOMPARE(result.failure, QString());
    QCOMPARE(result.bytes, EditorTextFile::applyReadingRules(raw, cp932));
    // Each CR of these files ends a line: none follows a lead byte, and none stays alone.
    QCOMPARE(result.bytes.count("\r\n"), qMax(raw.count('\r'), raw.count('\n')));
    // What a pane shows of them is written back as the same bytes.
    const ExactText::Decoded decoded = ExactText::decode(result.bytes, cp932);
    QCOMPARE(ExactText::encode(decoded.text, decoded.spans, cp932), result.bytes);
    QCOMPARE(EditorTextFile::write(path("saved.txt"), result.bytes), QString());
    QCOMPARE(contents(path("saved.txt")), result.bytes);
}

void EditorTextFileTest::readFailures_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("missing file") << "missing.txt";
    QTest::newRow("folder") << "folder";
    QTest::newRow("in a missing folder") << "nowhere/a.txt";
    QTest::newRow("parent is a file") << "plain.txt/a.txt";
    QTest::newRow("empty path") << "";
#ifdef Q_OS_UNIX
    QTest::newRow("named pipe nobody writes to") << "pipe";
#endif
}

void EditorTextFileTest::readFailures() {
    QFETCH(QString, name);
    QDir(directory_->path()).mkdir("folder");
    put(path("plain.txt"), "x");
#ifdef Q_OS_UNIX
    QCOMPARE(::mkfifo(QFile::encodeName(path("pipe")).constData(), 0600), 0);
#endif
    const QString file = name.isEmpty() ? QString() : path(name);
    const auto result = EditorTextFile::read(file, cp932);
    QCOMPARE(result.failure, cannotOpen(file));
    QVERIFY(result.bytes.isEmpty());
}

// A sparse file of several gigabytes is refused by its size, without reading it.
void EditorTextFileTest::overLargeFileIsRefusedBeforeReading() {
    for (const qint64 size : {EditorTextFile::maximumBytes + 1, qint64(8) << 30}) {
        QFile file(path("sparse.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(size));
        file.close();
        const long before = peakKilobytes();
        const auto result = EditorTextFile::read(path("sparse.txt"), cp932);
        QCOMPARE(result.failure, tooLarge);
        QVERIFY(peakKilobytes() - before < 4096);
    }
}

void EditorTextFileTest::largestTextIsAccepted() {
    QByteArray text(EditorTextFile::maximumBytes, 'a');
    text.replace(0, 2, "\r\n");
    put(path("largest.txt"), text);
    const auto result = EditorTextFile::read(path("largest.txt"), cp932);
    QCOMPARE(result.failure, QString());
    QCOMPARE(result.bytes.size(), EditorTextFile::maximumBytes);
}

void EditorTextFileTest::textGrowingPastTheLimitIsRefused() {
    put(path("breaks.txt"), QByteArray(EditorTextFile::maximumBytes / 2 + 1, '\n'));
    QCOMPARE(EditorTextFile::read(path("breaks.txt"), cp932).failure, tooLarge);
}

void EditorTextFileTest::endlessDeviceIsRefused() {
#ifndef Q_OS_UNIX
    QSKIP("Windows has no endless device to read");
#endif
    if (!QFile::exists("/dev/zero"))
        QSKIP("no /dev/zero");
    // Zero bytes end the text at once, but the file is still larger than a pane holds.
    QCOMPARE(EditorTextFile::read("/dev/zero", cp932).failure, tooLarge);
}

void EditorTextFileTest::writeReplacesTheFile() {
    put(path("a.txt"), "an older and longer text");
    QCOMPARE(EditorTextFile::write(path("a.txt"), "a\r\nb"), QString());
    QCOMPARE(contents(path("a.txt")), QByteArray("a\r\nb"));
    QCOMPARE(EditorTextFile::write(path("a.txt"), ""), QString());
    QCOMPARE(QFileInfo(path("a.txt")).size(), 0);
    QCOMPARE(QDir(directory_->path()).entryList(QDir::Files), QStringList{"a.txt"});
}

void EditorTextFileTest::writeFailures_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("folder as target") << "folder";
    QTest::newRow("in a missing folder") << "nowhere/a.txt";
    QTest::newRow("parent is a file") << "plain.txt/a.txt";
    QTest::newRow("empty path") << "";
}

void EditorTextFileTest::writeFailures() {
    QFETCH(QString, name);
    QDir(directory_->path()).mkdir("folder");
    put(path("plain.txt"), "x");
    const QString file = name.isEmpty() ? QString() : path(name);
    QCOMPARE(EditorTextFile::write(file, "text"), cannotCreate(file));
    QCOMPARE(contents(path("plain.txt")), QByteArray("x"));
    QVERIFY(QFileInfo(path("folder")).isDir());
}

// Permission bits do not stop root; an immutable file stops everyone.
void EditorTextFileTest::readOnlyTargetIsLeftAsItWas() {
    put(path("kept.txt"), "kept");
    const bool immutable = QProcess::execute("chattr", {"+i", path("kept.txt")}) == 0;
    if (!immutable)
        QFile::setPermissions(path("kept.txt"), QFile::ReadOwner | QFile::ReadGroup);
    if (!immutable && QFileInfo(path("kept.txt")).isWritable())
        QSKIP("neither chattr nor permission bits make a file read-only here");
    const QString failure = EditorTextFile::write(path("kept.txt"), "new text");
    if (immutable)
        QProcess::execute("chattr", {"-i", path("kept.txt")});
    QCOMPARE(failure, cannotCreate(path("kept.txt")));
    QCOMPARE(contents(path("kept.txt")), QByteArray("kept"));
}

void EditorTextFileTest::fullDiskLeavesTheFileAsItWas() {
#ifdef Q_OS_UNIX
    put(path("kept.txt"), "kept");
    QString failure;
    {
        const FileSizeLimit limit(4096);
        failure = EditorTextFile::write(path("kept.txt"), QByteArray(1 << 20, 'x'));
    }
    QCOMPARE(failure, writeError);
    QCOMPARE(contents(path("kept.txt")), QByteArray("kept"));
    QCOMPARE(QDir(directory_->path()).entryList(QDir::Files), QStringList{"kept.txt"});
#else
    QSKIP("Windows has no limit of the file size a process may write");
#endif
}

QTEST_GUILESS_MAIN(EditorTextFileTest)
#include "test_editortextfile.moc"
