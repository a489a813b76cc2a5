#include "CodePage.h"
#include "EditorTextFile.h"

#include <QDir>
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
