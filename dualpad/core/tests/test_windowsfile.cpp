#include "CodePage.h"
#include "EditorTextFile.h"
#include "WindowsCalls.h"
#include "WindowsRecoveryCopy.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <windows.h>

namespace {
const CodePage cp932("CP932");

std::wstring nativeName(const QString &path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

QByteArray contents(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

void put(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QString cannotOpen(const QString &path) {
    return u"ファイル "_qs + path + u" は開けません"_qs;
}

QString cannotCreate(const QString &path) {
    return u"ファイル "_qs + path + u" を作成できません"_qs;
}

// A file held open by another program, as long as the object lives.
class OpenedElsewhere {
public:
    OpenedElsewhere(const QString &path, DWORD access, DWORD sharing)
        : handle(CreateFileW(nativeName(path).c_str(), access, sharing, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~OpenedElsewhere() {
        if (isOpen())
            CloseHandle(handle);
    }
    bool isOpen() const { return handle != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle;
};

bool runsUnderWine() {
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

DWORD linksOf(const QString &path) {
    const HANDLE file = CreateFileW(nativeName(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known =
        file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, &information);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    return known ? information.nNumberOfLinks : 0;
}
BY_HANDLE_FILE_INFORMATION identityOf(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION information{};
    GetFileInformationByHandle(file, &information);
    return information;
}

bool isSameFile(const BY_HANDLE_FILE_INFORMATION &one, const BY_HANDLE_FILE_INFORMATION &other) {
    return one.dwVolumeSerialNumber == other.dwVolumeSerialNumber &&
           one.nFileIndexHigh == other.nFileIndexHigh && one.nFileIndexLow == other.nFileIndexLow;
}

// Makes the file code's calls fail: the call numbered `at` (counted from 0 over the whole table),
// and with `laterToo` every call after it. A failing write writes half its bytes first. Every
// write to the saved file is checked to find the recovery copy whole beside it.
namespace fault {
int at = -1;
bool laterToo = false;
int made = 0;
BY_HANDLE_FILE_INFORMATION saved{};
QString copyFolder;
QString copyPrefix;
QByteArray oldBytes;
bool overwrittenWithoutCopy = false;
bool savedWritten = false;
QStringList seenCopies;

bool fails(DWORD error) {
    const int call = made++;
    const bool failing = at >= 0 && (laterToo ? call >= at : call == at);
    if (failing)
        SetLastError(error);
    return failing;
}

QStringList copies() {
    return QDir(copyFolder).entryList({copyPrefix + u"~*"_qs}, QDir::Files | QDir::Hidden);
}

void checkCopyBeforeWriting(HANDLE file) {
    if (!isSameFile(identityOf(file), saved))
        return;
    savedWritten = true;
    const QStringList names = copies();
    seenCopies = names;
    if (names.size() != 1 || contents(QDir(copyFolder).filePath(names.first())) != oldBytes)
        overwrittenWithoutCopy = true;
}

const WindowsFile::Calls &real = WindowsFile::Calls::real;
const WindowsFile::Calls failing = {
    [](LPCWSTR name, DWORD access, DWORD sharing, LPSECURITY_ATTRIBUTES security, DWORD disposition,
       DWORD flags, HANDLE model) WINAPI {
        return fails(ERROR_ACCESS_DENIED)
                   ? INVALID_HANDLE_VALUE
                   : real.createFile(name, access, sharing, security, disposition, flags, model);
    },
    [](HANDLE file, LPVOID buffer, DWORD size, LPDWORD done, LPOVERLAPPED overlapped)
        WINAPI -> BOOL {
            return !fails(ERROR_READ_FAULT) && real.readFile(file, buffer, size, done, overlapped);
        },
    [](HANDLE file, LPCVOID buffer, DWORD size, LPDWORD done, LPOVERLAPPED overlapped)
        WINAPI -> BOOL {
            checkCopyBeforeWriting(file);
            if (!fails(ERROR_DISK_FULL))
                return real.writeFile(file, buffer, size, done, overlapped);
            DWORD half = 0;
            real.writeFile(file, buffer, size / 2, &half, overlapped);
            SetLastError(ERROR_DISK_FULL);
            return FALSE;
        },
    [](HANDLE file, LARGE_INTEGER to, PLARGE_INTEGER position, DWORD method) WINAPI -> BOOL {
        return !fails(ERROR_INVALID_PARAMETER) && real.setFilePointer(file, to, position, method);
    },
    [](HANDLE file) WINAPI -> BOOL {
        checkCopyBeforeWriting(file);
        return !fails(ERROR_DISK_FULL) && real.setEndOfFile(file);
    },
    [](HANDLE file)
        WINAPI -> BOOL { return !fails(ERROR_WRITE_FAULT) && real.flushFileBuffers(file); },
    [](LPCWSTR from, LPCWSTR to, DWORD flags)
        WINAPI -> BOOL { return !fails(ERROR_ACCESS_DENIED) && real.moveFile(from, to, flags); },
    [](LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD flags, LPVOID, LPVOID)
        WINAPI -> BOOL {
            return !fails(ERROR_UNABLE_TO_REMOVE_REPLACED) &&
                   real.replaceFile(replaced, replacement, backup, flags, nullptr, nullptr);
        },
};

// Arms the fault for one save, and puts the system's calls back when it ends.
class Armed {
public:
    Armed(int call, bool later) {
        at = call;
        laterToo = later;
        made = 0;
        WindowsFile::calls() = failing;
    }
    ~Armed() { WindowsFile::calls() = WindowsFile::Calls::real; }
    Armed(const Armed &) = delete;
    Armed &operator=(const Armed &) = delete;
};
} // namespace fault

} // namespace

// Reading and saving on Windows through the system's own calls: the sharing of a file with other
// programs, and what a save keeps of the file.
class TestWindowsFile : public QObject {
    Q_OBJECT

private slots:
    void init();
    void sharingWithOtherPrograms_data();
    void sharingWithOtherPrograms();
    void secondNameSeesTheSave();
    void attributesAreKept();
    void devices();
    void failedSaveKeepsTheOldBytes_data();
    void failedSaveKeepsTheOldBytes();
    void longNameIsCutBetweenCharacters();
    void nameWithNulIsRefused();

private:
    QString path(const QString &name) const { return directory->filePath(name); }
    std::unique_ptr<QTemporaryDir> directory;
};

void TestWindowsFile::init() {
    directory = std::make_unique<QTemporaryDir>();
    QVERIFY(directory->isValid());
}

// A file is read while others may read it but not write it, and written while no one else has it
// open; what cannot be done leaves the file as it was.
void TestWindowsFile::sharingWithOtherPrograms_data() {
    QTest::addColumn<DWORD>("access");
    QTest::addColumn<DWORD>("sharing");
    QTest::addColumn<bool>("readable");
    QTest::newRow("read, others may read") << DWORD(GENERIC_READ) << DWORD(FILE_SHARE_READ) << true;
    QTest::newRow("read, others may read and write")
        << DWORD(GENERIC_READ) << DWORD(FILE_SHARE_READ | FILE_SHARE_WRITE) << true;
    QTest::newRow("written, others may read and write")
        << DWORD(GENERIC_WRITE) << DWORD(FILE_SHARE_READ | FILE_SHARE_WRITE) << false;
    QTest::newRow("read and written, others may do anything")
        << DWORD(GENERIC_READ | GENERIC_WRITE)
        << DWORD(FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE) << false;
    QTest::newRow("read, others may not") << DWORD(GENERIC_READ) << DWORD(0) << false;
}

void TestWindowsFile::sharingWithOtherPrograms() {
    QFETCH(DWORD, access);
    QFETCH(DWORD, sharing);
    QFETCH(bool, readable);
    const QString file = QDir::toNativeSeparators(path(u"共有.txt"_qs));
    put(file, "kept\r\n");
    {
        const OpenedElsewhere other(file, access, sharing);
        QVERIFY(other.isOpen());
        const auto read = EditorTextFile::read(file, cp932);
        QCOMPARE(read.failure, readable ? QString() : cannotOpen(file));
        QCOMPARE(read.bytes, readable ? QByteArray("kept\r\n") : QByteArray());
        QCOMPARE(EditorTextFile::write(file, "new\r\n"), cannotCreate(file));
    }
    QCOMPARE(contents(file), QByteArray("kept\r\n"));
    QCOMPARE(QDir(directory->path()).entryList(QDir::Files), QStringList{u"共有.txt"_qs});
    // Once the other program has closed it, it is written.
    QCOMPARE(EditorTextFile::write(file, "new\r\n"), QString());
    QCOMPARE(contents(file), QByteArray("new\r\n"));
}

// A file with a second name is written in place, so that both names hold the saved text.
void TestWindowsFile::secondNameSeesTheSave() {
    put(path("first.txt"), "an older and longer text");
    if (!CreateHardLinkW(nativeName(path("second.txt")).c_str(),
                         nativeName(path("first.txt")).c_str(), nullptr))
        QSKIP("this file system takes no second name for a file");
    QCOMPARE(EditorTextFile::write(path("first.txt"), "new\r\n"), QString());
    QCOMPARE(contents(path("second.txt")), QByteArray("new\r\n"));
    QCOMPARE(EditorTextFile::write(path("second.txt"), "newer\r\n"), QString());
    QCOMPARE(contents(path("first.txt")), QByteArray("newer\r\n"));
    QCOMPARE(linksOf(path("first.txt")), DWORD(2));
}

// A file with one name is replaced by a new one that takes over what the old one was.
void TestWindowsFile::attributesAreKept() {
    if (runsUnderWine())
        QSKIP("wine's ReplaceFileW hands on no attributes to the new file");
    const std::wstring file = nativeName(path("hidden.txt"));
    put(path("hidden.txt"), "old");
    const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    QVERIFY(SetFileAttributesW(file.c_str(), kept));
    if ((GetFileAttributesW(file.c_str()) & kept) != kept)
        QSKIP("this file system keeps no hidden or system attribute");
    QCOMPARE(EditorTextFile::write(path("hidden.txt"), "new"), QString());
    QCOMPARE(contents(path("hidden.txt")), QByteArray("new"));
    QCOMPARE(GetFileAttributesW(file.c_str()) & kept, kept);
}

// A device is never read (it may never end), and is written as it is.
void TestWindowsFile::devices() {
    QCOMPARE(EditorTextFile::read(u"NUL"_qs, cp932).failure, cannotOpen(u"NUL"_qs));
    QCOMPARE(EditorTextFile::write(u"NUL"_qs, "text"), QString());
    QCOMPARE(EditorTextFile::write(u"\\\\.\\NUL"_qs, "text"), QString());
}

// A save fails at each of its calls in turn, a write half-way, alone or with every call after it
// (so that writing the old bytes back fails too). A file written in place has its old bytes in a
// recovery copy before its first byte is overwritten; a failed save leaves the file as it was and
// no copy, or, where the old bytes could not be written back, the copy holding them; a save that
// succeeds leaves the new bytes and no copy.
void TestWindowsFile::failedSaveKeepsTheOldBytes_data() {
    QTest::addColumn<bool>("secondName");
    QTest::addColumn<bool>("laterToo");
    QTest::addColumn<int>("oldSize");
    QTest::addColumn<int>("newSize");
    // What at least one of the failures must have come to: the file written over and its old
    // bytes written back, or the old bytes left in the copy.
    QTest::addColumn<bool>("writtenBack");
    QTest::addColumn<bool>("leftInCopy");
    QTest::newRow("second name, longer text")
        << true << false << 100'000 << 3'000'000 << true << false;
    QTest::newRow("second name, shorter text, every later call fails")
        << true << true << 3'000'000 << 100'000 << false << true;
    QTest::newRow("second name, longer text, every later call fails")
        << true << true << 100'000 << 3'000'000 << false << true;
    QTest::newRow("one name: replaced, else in place")
        << false << false << 3'000'000 << 100'000 << false << false;
    QTest::newRow("one name, every later call fails")
        << false << true << 100'000 << 3'000'000 << false << false;
}

void TestWindowsFile::failedSaveKeepsTheOldBytes() {
    QFETCH(bool, secondName);
    QFETCH(bool, laterToo);
    QFETCH(int, oldSize);
    QFETCH(int, newSize);
    QFETCH(bool, writtenBack);
    QFETCH(bool, leftInCopy);
    const QString prefix = u"保存"_qs + QString::number(QRandomGenerator::global()->generate());
    const QString file = QDir::toNativeSeparators(path(prefix + u".txt"_qs));
    fault::copyFolder = QString::fromStdWString(WindowsFile::RecoveryCopy::folderPath());
    fault::copyPrefix = prefix + u".txt"_qs;
    QVERIFY(!fault::copyFolder.isEmpty());
    fault::oldBytes = QByteArray(oldSize, 'o');
    const QByteArray newBytes(newSize, 'n');
    bool seenWrittenBack = false;
    bool seenLeftInCopy = false;
    for (int call = 0;; ++call) {
        put(file, fault::oldBytes);
        if (secondName)
            QVERIFY(CreateHardLinkW(nativeName(path("second")).c_str(), nativeName(file).c_str(),
                                    nullptr));
        {
            const HANDLE held = CreateFileW(nativeName(file).c_str(), 0, FILE_SHARE_READ, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            fault::saved = identityOf(held);
            CloseHandle(held);
        }
        fault::overwrittenWithoutCopy = false;
        fault::savedWritten = false;
        QString failure;
        int made = 0;
        {
            const fault::Armed armed(call, laterToo);
            failure = EditorTextFile::write(file, newBytes);
            made = fault::made;
        }
        const QByteArray now = contents(file);
        const QStringList copies = fault::copies();
        QVERIFY2(!fault::overwrittenWithoutCopy, qPrintable(QString::number(call)));
        if (failure.isEmpty()) {
            QCOMPARE(now, newBytes);
            QCOMPARE(copies, QStringList());
        } else if (copies.isEmpty()) {
            QCOMPARE(now, fault::oldBytes);
            seenWrittenBack = seenWrittenBack || fault::savedWritten;
        } else {
            // Only where writing the old bytes back failed too.
            QVERIFY2(laterToo, qPrintable(QString::number(call)));
            QCOMPARE(copies.size(), 1);
            const QString copy = QDir(fault::copyFolder).filePath(copies.first());
            QCOMPARE(contents(copy), fault::oldBytes);
            QVERIFY(QFile::remove(copy));
            seenLeftInCopy = seenLeftInCopy || now != fault::oldBytes;
        }
        if (fault::savedWritten && !failure.isEmpty())
            QCOMPARE(failure, u"ストリームへの書き込みエラー"_qs);
        // Nothing the save made is left beside the file.
        QCOMPARE(QDir(directory->path()).entryList(QDir::Files).size(), secondName ? 2 : 1);
        if (secondName)
            QVERIFY(QFile::remove(path("second")));
        if (call >= made) {
            QCOMPARE(failure, QString());
            break;
        }
    }
    QCOMPARE(seenWrittenBack, writtenBack);
    QCOMPARE(seenLeftInCopy, leftInCopy);
}

// A recovery copy's name keeps 200 units of the file's name, fewer where the 200th would part a
// character from its other half.
void TestWindowsFile::longNameIsCutBetweenCharacters() {
    const QString kept(199, u'a');
    const QString file = QDir::toNativeSeparators(path(kept + u"\U0002000B.txt"_qs));
    fault::copyFolder = QString::fromStdWString(WindowsFile::RecoveryCopy::folderPath());
    fault::copyPrefix = kept;
    fault::oldBytes = "old";
    put(file, fault::oldBytes);
    QVERIFY(CreateHardLinkW(nativeName(path("second")).c_str(), nativeName(file).c_str(), nullptr));
    {
        const HANDLE held = CreateFileW(nativeName(file).c_str(), 0, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        fault::saved = identityOf(held);
        CloseHandle(held);
    }
    fault::seenCopies.clear();
    {
        const fault::Armed armed(-1, false);
        QCOMPARE(EditorTextFile::write(file, "new"), QString());
    }
    QCOMPARE(fault::seenCopies.size(), 1);
    QCOMPARE(fault::seenCopies.first().left(kept.size() + 1), kept + u'~');
    QCOMPARE(contents(file), QByteArray("new"));
}

// The system ends a name at its first NUL, which would reach another file.
void TestWindowsFile::nameWithNulIsRefused() {
    put(path("a"), "kept");
    const QString name = path("a") + QChar(0) + u".txt"_qs;
    QCOMPARE(EditorTextFile::write(name, "new"), cannotCreate(name));
    QCOMPARE(EditorTextFile::read(name, cp932).failure, cannotOpen(name));
    QCOMPARE(contents(path("a")), QByteArray("kept"));
}

QTEST_GUILESS_MAIN(TestWindowsFile)
#include "test_windowsfile.moc"
