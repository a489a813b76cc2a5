#include "CodePage.h"
#include "EditorTextFile.h"
#include "ExactText.h"
#include "RealText.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_WIN
#include <windows.h>

#include <psapi.h> // after windows.h, which it needs
#else
#include "OrdinaryUser.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <pwd.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>
#endif

namespace {
// Handed to the reads explicitly, so that the results do not depend on the locale of the machine
// that runs the tests.
const CodePage cp932("CP932");

// A failed open gives a marker instead of no bytes; otherwise an unreadable file would pass for an
// empty one. The file is opened without text mode, so line ends arrive as they are on disk.
QByteArray contents(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// Opening for writing empties an existing file first. A failed check in here leaves just this
// helper: the failure is recorded, but the calling test goes on.
void put(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// This is the high-water mark of the process, which never falls. A difference of two calls thus
// shows growth beyond the earlier peak, not the memory in use. Windows counts bytes, Linux
// kilobytes already.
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

// The messages are compared whole, with the path exactly as the caller gave it, so a path that was
// cleaned up or made absolute on the way would fail the test.
QString cannotOpen(const QString &path) {
    return u"ファイル "_qs + path + u" は開けません"_qs;
}

QString cannotCreate(const QString &path) {
    return u"ファイル "_qs + path + u" を作成できません"_qs;
}

const QString tooLarge = u"文字列の大きさが メモ の制限を越えました"_qs;
const QString writeError = u"ストリームへの書き込みエラー"_qs;

#ifdef Q_OS_UNIX
// The result is a temporary: a pointer taken from it with constData() lasts until the end of the
// full expression, which is enough for a system call written on one line.
QByteArray nameOf(const QString &path) {
    return QFile::encodeName(path);
}

// Follows links, so a link reports the file it leads to. On failure the mode is 0, which is none
// of the file types, and typeOf() then matches nothing.
struct stat statusOf(const QString &path) {
    struct stat status {};
    if (::stat(nameOf(path).constData(), &status) != 0)
        status.st_mode = 0;
    return status;
}

mode_t typeOf(const QString &path) {
    return statusOf(path).st_mode & S_IFMT;
}

// A character device node of the test's own; false where this process may not make one, or
// the file system does not open device nodes.
bool makeDevice(const QString &path, unsigned major, unsigned minor) {
    if (::mknod(nameOf(path).constData(), S_IFCHR | 0666, makedev(major, minor)) != 0)
        return false;
    // Making the node is not enough: a file system mounted without device support accepts mknod()
    // and refuses the open. O_NONBLOCK keeps the open from waiting, and O_NOCTTY keeps a terminal
    // from becoming this process's controlling one.
    const int descriptor = ::open(nameOf(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (descriptor < 0)
        return false;
    ::close(descriptor);
    return true;
}

// A device to read from: a node of the test's own where it may make one, else a link to the
// system's node of that name (only ever read).
void makeReadableDevice(const QString &path, unsigned major, unsigned minor,
                        const QString &systemNode) {
    QFile::remove(path);
    if (!makeDevice(path, major, minor)) {
        // makeDevice() can fail after it has made the node, when the node does not open. That
        // leftover must go, or the link could not take its name.
        QFile::remove(path);
        QVERIFY(QFile::link(systemNode, path));
    }
    // The status follows the link, so one check covers both the node and the link to the system's.
    QCOMPARE(typeOf(path), mode_t(S_IFCHR));
}

void makeSocket(const QString &path) {
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(descriptor >= 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // One byte less than the array is copied at most, and the address was zeroed, so the path
    // stays terminated.
    std::strncpy(address.sun_path, nameOf(path).constData(), sizeof address.sun_path - 1);
    // Binding creates the name in the folder, and closing the descriptor does not remove it: the
    // socket stays behind as a target with nobody listening.
    const int bound = ::bind(descriptor, reinterpret_cast<sockaddr *>(&address), sizeof address);
    ::close(descriptor);
    QCOMPARE(bound, 0);
}

// Links to make, each a name and its target as written.
using Links = QList<QPair<QString, QString>>;

// The targets a save may meet.
enum class Target {
    NewFile,
    PlainFile,
    SecondName,
    SymbolicLink,
    NullDevice,
    FullDevice,
    PipeWithoutReader,
    PipeWithReader,
    Socket,
    ExtendedAttribute,
};

// A lock on the file another program holds, and what it takes to hold it.
enum class Lock {
    Flock,     // flock(LOCK_EX), which any reader may take
    ReadLock,  // a read lock (fcntl), on the file open for reading only
    WriteLock, // a write lock, which only a program that may write the file gets: another editor
};

// Where the recovery folder is looked for: under a user's home, or in a folder of root's.
enum class StateFolder {
    UsersHome,
    UsersHomeWithALinkedStateFolder,
    UsersHomeWithRootsFoldersInIt, // as an older save of root's left them
    UsersStateFolder,
    UsersLinkInRootsFolder,
    Shared,
};

// Who owns a file or folder, or saves: root, or the ordinary user the tests run as.
enum class Who { User, Root };

// "User" depends on who runs the tests: under root it is the user "nobody", otherwise the user
// running them. Rows that name Root need real root to set up their files.
uid_t userIdOf(Who who) {
    return who == Who::Root ? OrdinaryUser::rootUserId : OrdinaryUser::userId();
}

gid_t groupIdOf(Who who) {
    return who == Who::Root ? 0 : OrdinaryUser::groupId();
}

// Lowers the largest file this process may write, as a full disk would stop it.
class FileSizeLimit {
public:
    // Passing the limit raises SIGXFSZ, which ends the process by default. It is ignored before
    // the limit drops, so that the write fails with an error instead. Just the soft limit is
    // lowered: the hard one stays, and so the destructor may raise the soft one again without
    // root.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved_;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        // The limit goes back up before the signal handler returns, so at no moment does the
        // lowered limit meet the default handler.
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit saved_{};
    void (*previousHandler_)(int);
};
#endif
} // namespace

#ifdef Q_OS_UNIX
Q_DECLARE_METATYPE(Target)
Q_DECLARE_METATYPE(Who)
Q_DECLARE_METATYPE(Links)
Q_DECLARE_METATYPE(Lock)
Q_DECLARE_METATYPE(StateFolder)
#endif

// Reading and writing real files, and every failure tried for real.
class TestEditorTextFile : public QObject {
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
    void fileTheMemoryLeftCannotHoldIsTooLarge_data();
    void fileTheMemoryLeftCannotHoldIsTooLarge();
    void largestTextIsAccepted();
    void textGrowingPastTheLimitIsRefused();
    void writeReplacesTheFile();
    void writeFailures_data();
    void writeFailures();
    void readOnlyTargetIsLeftAsItWas();
    void fullDiskLeavesTheFileAsItWas();
#ifdef Q_OS_UNIX
    // What a file is on a POSIX system: its type, names, owner and mode.
    void regularFilesOfUnknownSizeAreRead();
    void writeKeepsWhatTheTargetIs_data();
    void writeKeepsWhatTheTargetIs();
    void writeKeepsOwnerAndMode_data();
    void writeKeepsOwnerAndMode();
    void writeInPlaceStoppedShortKeepsTheOldBytes();
    void namesThatWouldReachAnotherFile_data();
    void namesThatWouldReachAnotherFile();
    void linksAreFollowedAsTheSystemFollowsThem_data();
    void linksAreFollowedAsTheSystemFollowsThem();
    void linksUnderProcAreNotFollowedByTheirText();
    void inPlaceSaveOntoAFullDiskKeepsTheOldBytes();
    void aTextKeptWithoutSaveFindsRoomInTheNextFolder();
    void fileHeldByAMountIsWrittenInPlace();
    void appendOnlyFolderIsWrittenInPlace_data();
    void appendOnlyFolderIsWrittenInPlace();
    void recoveryCopiesStayOutOfOtherUsersFolders_data();
    void recoveryCopiesStayOutOfOtherUsersFolders();
    void whatANewFileWouldNotCarryKeepsTheFile_data();
    void whatANewFileWouldNotCarryKeepsTheFile();
    void terminalsAreNeitherWrittenNorRead();
    void lockedFilesAreLeftOnlyToAWriter_data();
    void lockedFilesAreLeftOnlyToAWriter();
    void filesThatWaitForNewsAreNotRead();
#endif

private:
    QString path(const QString &name) const {
        return directory_->filePath(name);
    }
    std::unique_ptr<QTemporaryDir> directory_;
#ifdef Q_OS_UNIX
    // Saves as the ordinary user in a child, with a folder of copies of the user's own.
    QString writeAsUser(const QString &file, const QByteArray &text) const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_STATE_HOME", userState_->path());
        return QString::fromUtf8(OrdinaryUser::run(
            EDITORTEXTFILE_CHILD, {"write", file, QString::fromUtf8(text)}, environment));
    }
#endif
    // The folders of the copies that saves in place keep: this process's, the ordinary user's.
    std::unique_ptr<QTemporaryDir> state_;
    std::unique_ptr<QTemporaryDir> userState_;
};

void TestEditorTextFile::init() {
    directory_ = std::make_unique<QTemporaryDir>();
    QVERIFY(directory_->isValid());
    state_ = std::make_unique<QTemporaryDir>();
    QVERIFY(state_->isValid());
    userState_ = std::make_unique<QTemporaryDir>();
    QVERIFY(userState_->isValid());
#ifdef Q_OS_UNIX
    QCOMPARE(::chown(nameOf(userState_->path()).constData(), OrdinaryUser::userId(),
                     OrdinaryUser::groupId()),
             0);
#endif
    qputenv("XDG_STATE_HOME", QFile::encodeName(state_->path()));
}

void TestEditorTextFile::readAppliesTheRules() {
    // The length is given because the text holds a NUL, at which a plain C string would end. The
    // ten bytes reach past it, so there is something for the rules to cut off.
    put(path("lf.txt"), QByteArray("a\nb\r\x81\n\0tail", 10));
    const auto result = EditorTextFile::read(path("lf.txt"), cp932);
    QCOMPARE(result.failure, QString());
    // The lone LF and the lone CR each become CR LF. The LF behind 0x81 is left alone, because
    // 0x81 leads a two-byte character and takes the next byte with it. The NUL and what follows
    // are gone.
    QCOMPARE(result.bytes, QByteArray("a\r\nb\r\n\x81\n"));
}

// Windows paths come with backslashes and a drive letter; a message shows the path as given.
void TestEditorTextFile::nativePathsWork() {
    // On POSIX systems this changes nothing; on Windows it turns the slashes into backslashes.
    const QString native = QDir::toNativeSeparators(path("native.txt"));
    QCOMPARE(EditorTextFile::write(native, "a\r\n"), QString());
    QCOMPARE(contents(path("native.txt")), QByteArray("a\r\n"));
    QCOMPARE(EditorTextFile::read(native, cp932).bytes, QByteArray("a\r\n"));
    const QString missing = QDir::toNativeSeparators(path("missing.txt"));
    QCOMPARE(EditorTextFile::read(missing, cp932).failure, cannotOpen(missing));
    const QString inFolder = QDir::toNativeSeparators(path("nowhere/a.txt"));
    QCOMPARE(EditorTextFile::write(inFolder, "a"), cannotCreate(inFolder));
}

void TestEditorTextFile::realFilesComeBackAfterTheRules_data() {
    QTest::addColumn<QString>("file");
    const auto folder = realTextFolder();
    // Skipping in the data function skips the whole test, before any row is made.
    if (!folder)
        QSKIP("the real text files are not there (SHARED_TESTDATA)");
    for (const RealSample &sample : realSamples)
        QTest::newRow(sample.name) << folder->filePath(QString::fromLatin1(sample.name));
}

void TestEditorTextFile::realFilesComeBackAfterTheRules() {
    QFETCH(QString, file);
    if (!QFile::exists(file))
        QSKIP("the shared test file is missing");
    // The raw bytes allow a count that does not rest on the written-down measures. For the file
    // with lone CRs they hold 753 CRs and no LF, so the larger count, 753, is the number of pairs
    // to expect. In a CR LF file both counts are equal.
    const QByteArray raw = contents(file);
    const auto result = EditorTextFile::read(file, cp932);
    QCOMPARE(result.failure, QString());
    QCOMPARE(measuresOf(result.bytes), measuresOf(realSample(QFileInfo(file).fileName())));
    // Each CR of these files ends a line: none follows a lead byte, and none stays alone.
    QCOMPARE(result.bytes.count("\r\n"), qMax(raw.count('\r'), raw.count('\n')));
    // What a pane shows of them is written back as the same bytes.
    const ExactText::Decoded decoded = ExactText::decode(result.bytes, cp932);
    // The spans must be those decoded together with this text; encode() gets both and has to
    // arrive at the bytes that went in.
    QCOMPARE(ExactText::encode(decoded.text, decoded.spans, cp932), result.bytes);
    QCOMPARE(EditorTextFile::write(path("saved.txt"), result.bytes), QString());
    QCOMPARE(contents(path("saved.txt")), result.bytes);
}

// Each row names an entry that readFailures() builds, or one deliberately absent. The expected
// result is the same for all: the message that the file cannot be opened, and no bytes.
void TestEditorTextFile::readFailures_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("missing file") << "missing.txt";
    QTest::newRow("folder") << "folder";
    QTest::newRow("in a missing folder") << "nowhere/a.txt";
    QTest::newRow("parent is a file") << "plain.txt/a.txt";
    QTest::newRow("empty path") << "";
#ifdef Q_OS_UNIX
    QTest::newRow("named pipe nobody writes to") << "pipe";
    // Reading a terminal waits for a key, a device may never end: only regular files are read.
    QTest::newRow("null device") << "null";
    QTest::newRow("endless device") << "zero";
    QTest::newRow("terminal") << "ptmx";
    QTest::newRow("link to a terminal") << "terminal-link";
    QTest::newRow("socket") << "socket";
#endif
}

void TestEditorTextFile::readFailures() {
    QFETCH(QString, name);
    QDir(directory_->path()).mkdir("folder");
    put(path("plain.txt"), "x");
#ifdef Q_OS_UNIX
    // The pipe has no writer, so a plain open for reading would block here for ever instead of
    // failing.
    QCOMPARE(::mkfifo(QFile::encodeName(path("pipe")).constData(), 0600), 0);
    makeReadableDevice(path("null"), 1, 3, "/dev/null");
    makeReadableDevice(path("zero"), 1, 5, "/dev/zero");
    makeReadableDevice(path("ptmx"), 5, 2, "/dev/ptmx");
    QVERIFY(QFile::link(path("ptmx"), path("terminal-link")));
    makeSocket(path("socket"));
#endif
    // An empty name has to stay an empty path: path("") would give the temporary folder, which is
    // another case.
    const QString file = name.isEmpty() ? QString() : path(name);
    const auto result = EditorTextFile::read(file, cp932);
    QCOMPARE(result.failure, cannotOpen(file));
    QVERIFY(result.bytes.isEmpty());
}

// A sparse file of several gigabytes is refused by its size, without reading it.
void TestEditorTextFile::overLargeFileIsRefusedBeforeReading() {
    // The first size is one byte past the limit. The second, 8 GiB, does not fit in 32 bits, so a
    // size cut to that width would come out as 0 and look acceptable.
    for (const qint64 size : {EditorTextFile::maximumBytes + 1, qint64(8) << 30}) {
        QFile file(path("sparse.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Growing the file this way writes no data; where the file system supports holes, it takes
        // hardly any disk space.
        QVERIFY(file.resize(size));
        file.close();
        const long before = peakKilobytes();
        const auto result = EditorTextFile::read(path("sparse.txt"), cp932);
        QCOMPARE(result.failure, tooLarge);
        // Less than 4 MiB of growth is allowed. This test runs before those that build texts of
        // the largest size, since their higher peak would hide a large read here.
        QVERIFY(peakKilobytes() - before < 4096);
    }
}

void TestEditorTextFile::fileTheMemoryLeftCannotHoldIsTooLarge_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("roomMegabytes");
    QTest::newRow("no room to read it") << QByteArray("x\r\n") << 16;
    QTest::newRow("no room for its line breaks made CR LF") << QByteArray("x\n") << 56;
}

// A file within what a pane holds, but more than the memory left can take, is refused as too
// large, and the program goes on.
void TestEditorTextFile::fileTheMemoryLeftCannotHoldIsTooLarge() {
#if defined(Q_OS_WIN) || defined(__SANITIZE_ADDRESS__)
    QSKIP("the address space is limited on Linux, and not under the sanitizer");
#else
    QFETCH(QByteArray, line);
    QFETCH(int, roomMegabytes);
    put(path("large.txt"), line.repeated(40 * 1000 * 1000 / line.size()));
    QFile status("/proc/self/status");
    QVERIFY(status.open(QIODevice::ReadOnly));
    const QByteArray fields = status.readAll();
    const qsizetype at = fields.indexOf("VmSize:");
    QVERIFY(at >= 0);
    const rlim_t used = fields.mid(at + 7, fields.indexOf('\n', at) - at - 7)
                            .trimmed()
                            .split(' ')
                            .first()
                            .toULongLong() *
                        1024;
    QVERIFY(used > 0);
    rlimit unlimited{};
    QCOMPARE(::getrlimit(RLIMIT_AS, &unlimited), 0);
    const rlimit limited{used + rlim_t(roomMegabytes) * 1024 * 1024, unlimited.rlim_max};
    QCOMPARE(::setrlimit(RLIMIT_AS, &limited), 0);
    QString failure;
    try {
        failure = EditorTextFile::read(path("large.txt"), cp932).failure;
    } catch (const std::bad_alloc &) {
        failure = QStringLiteral("(the memory ran out outside the read)");
    }
    ::setrlimit(RLIMIT_AS, &unlimited);
    QCOMPARE(failure, tooLarge);
#endif
}

void TestEditorTextFile::largestTextIsAccepted() {
    QByteArray text(EditorTextFile::maximumBytes, 'a');
    // The text holds one line break that is complete already, so the rules add nothing and the
    // size stays exactly at the limit.
    text.replace(0, 2, "\r\n");
    put(path("largest.txt"), text);
    const auto result = EditorTextFile::read(path("largest.txt"), cp932);
    QCOMPARE(result.failure, QString());
    QCOMPARE(result.bytes.size(), EditorTextFile::maximumBytes);
}

void TestEditorTextFile::textGrowingPastTheLimitIsRefused() {
    // The file itself is within the limit, but each LF becomes two bytes. With a limit of 100 it
    // would hold 51 LFs and grow to 102. A check of the file's size alone would let it through.
    put(path("breaks.txt"), QByteArray(EditorTextFile::maximumBytes / 2 + 1, '\n'));
    QCOMPARE(EditorTextFile::read(path("breaks.txt"), cp932).failure, tooLarge);
}

void TestEditorTextFile::writeReplacesTheFile() {
    // Longer than the text that follows, so that old bytes left at the end would show.
    put(path("a.txt"), "an older and longer text");
    QCOMPARE(EditorTextFile::write(path("a.txt"), "a\r\nb"), QString());
    QCOMPARE(contents(path("a.txt")), QByteArray("a\r\nb"));
    // An empty text is a valid save and leaves a file of zero bytes, not a missing one.
    QCOMPARE(EditorTextFile::write(path("a.txt"), ""), QString());
    QCOMPARE(QFileInfo(path("a.txt")).size(), 0);
    QCOMPARE(QDir(directory_->path()).entryList(QDir::Files), QStringList{"a.txt"});
}

void TestEditorTextFile::writeFailures_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("folder as target") << "folder";
    QTest::newRow("in a missing folder") << "nowhere/a.txt";
    QTest::newRow("parent is a file") << "plain.txt/a.txt";
    QTest::newRow("empty path") << "";
}

// Besides the message, the bystanders are checked: the plain file used as a parent keeps its byte,
// and the folder used as a target is still a folder.
void TestEditorTextFile::writeFailures() {
    QFETCH(QString, name);
    QDir(directory_->path()).mkdir("folder");
    put(path("plain.txt"), "x");
    const QString file = name.isEmpty() ? QString() : path(name);
    QCOMPARE(EditorTextFile::write(file, "text"), cannotCreate(file));
    QCOMPARE(contents(path("plain.txt")), QByteArray("x"));
    QVERIFY(QFileInfo(path("folder")).isDir());
}

// Permission bits do not stop root; an immutable file stops everyone.
void TestEditorTextFile::readOnlyTargetIsLeftAsItWas() {
    put(path("kept.txt"), "kept");
    // Setting the flag takes privileges and a file system that knows it. Any other result than 0,
    // also when the program is not there, falls back to permission bits.
    const bool immutable = QProcess::execute("chattr", {"+i", path("kept.txt")}) == 0;
    if (!immutable)
        QFile::setPermissions(path("kept.txt"), QFile::ReadOwner | QFile::ReadGroup);
    // Root may write the file in spite of its bits; then there is no read-only file to test with.
    if (!immutable && QFileInfo(path("kept.txt")).isWritable())
        QSKIP("neither chattr nor permission bits make a file read-only here");
    const QString failure = EditorTextFile::write(path("kept.txt"), "new text");
    // Cleared before the comparisons, which return on failure: an immutable file could not be
    // removed along with the temporary folder.
    if (immutable)
        QProcess::execute("chattr", {"-i", path("kept.txt")});
    QCOMPARE(failure, cannotCreate(path("kept.txt")));
    QCOMPARE(contents(path("kept.txt")), QByteArray("kept"));
}

void TestEditorTextFile::fullDiskLeavesTheFileAsItWas() {
#ifdef Q_OS_UNIX
    put(path("kept.txt"), "kept");
    QString failure;
    {
        // The limit lives in a block of its own, so it is lifted before the results are compared.
        // The text of 1 MiB passes the 4096 bytes allowed, and the write stops part of the way.
        const FileSizeLimit limit(4096);
        failure = EditorTextFile::write(path("kept.txt"), QByteArray(1 << 20, 'x'));
    }
    QCOMPARE(failure, writeError);
    QCOMPARE(contents(path("kept.txt")), QByteArray("kept"));
    // The half-written new file has to be gone as well, not just the old one kept.
    QCOMPARE(QDir(directory_->path()).entryList(QDir::Files), QStringList{"kept.txt"});
#else
    QSKIP("Windows has no limit of the file size a process may write");
#endif
}

#ifdef Q_OS_UNIX
// The system does not know the size of these (0), so they are read to their end.
void TestEditorTextFile::regularFilesOfUnknownSizeAreRead() {
    if (!QFile::exists("/proc/self/status"))
        QSKIP("no /proc");
    // Confirms the premise: a reader that trusted this size would return no text for a file that
    // has some.
    QCOMPARE(statusOf("/proc/self/status").st_size, 0);
    const auto result = EditorTextFile::read("/proc/self/status", cp932);
    QCOMPARE(result.failure, QString());
    QVERIFY(result.bytes.startsWith("Name:\t"));
    // The kernel ends these lines with LF alone, so the CR shows that the rules were applied here
    // too.
    QVERIFY(result.bytes.contains("\r\nPid:\t"));
}

// Replacing the file (a new file renamed over it) keeps the old one whole if the save fails, but
// only a lone regular file survives it unchanged; anything else is written in place, or refused
// where opening it for writing would wait for a reader.
void TestEditorTextFile::writeKeepsWhatTheTargetIs_data() {
    QTest::addColumn<Target>("target");
    // The folder of a row is made by init() after the rows are built, so the path is filled in
    // later.
    QTest::addColumn<QString>("failure"); // %1 for the path
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("new file") << Target::NewFile << "" << false;
    QTest::newRow("plain file") << Target::PlainFile << "" << false;
    QTest::newRow("file with a second name") << Target::SecondName << "" << true;
    // The link itself stays, while the file it leads to is replaced: the inode compared is that of
    // the file behind the link.
    QTest::newRow("symbolic link to a file") << Target::SymbolicLink << "" << false;
    QTest::newRow("null device") << Target::NullDevice << "" << true;
    QTest::newRow("full device") << Target::FullDevice << writeError << true;
    QTest::newRow("pipe without a reader")
        << Target::PipeWithoutReader << cannotCreate("%1") << true;
    QTest::newRow("pipe with a reader") << Target::PipeWithReader << cannotCreate("%1") << true;
    QTest::newRow("socket") << Target::Socket << cannotCreate("%1") << true;
    QTest::newRow("file with an extended attribute") << Target::ExtendedAttribute << "" << true;
}

void TestEditorTextFile::writeKeepsWhatTheTargetIs() {
    QFETCH(Target, target);
    QFETCH(QString, failure);
    QFETCH(bool, inPlace);
    const QString file = path("target");
    const QByteArray old = "an older and longer text";
    int reader = -1;
    const auto closeReader = qScopeGuard([&] {
        if (reader >= 0)
            ::close(reader);
    });
    switch (target) {
    case Target::NewFile:
        break;
    case Target::PlainFile:
        put(file, old);
        break;
    case Target::SecondName:
        put(file, old);
        QCOMPARE(::link(nameOf(file).constData(), nameOf(path("second")).constData()), 0);
        break;
    case Target::SymbolicLink:
        put(path("real.txt"), old);
        QVERIFY(QFile::link("real.txt", file));
        break;
    case Target::NullDevice:
    case Target::FullDevice:
        if (!makeDevice(file, 1, target == Target::NullDevice ? 3 : 7))
            QSKIP("this process may not make and open device nodes here");
        break;
    case Target::PipeWithoutReader:
    case Target::PipeWithReader:
        QCOMPARE(::mkfifo(nameOf(file).constData(), 0600), 0);
        if (target == Target::PipeWithReader)
            QVERIFY((reader = ::open(nameOf(file).constData(), O_RDONLY | O_NONBLOCK)) >= 0);
        break;
    case Target::Socket:
        makeSocket(file);
        break;
    case Target::ExtendedAttribute:
        put(file, old);
        if (::setxattr(nameOf(file).constData(), "user.origin", "kept", 4, 0) != 0)
            QSKIP("this file system keeps no extended attributes");
        break;
    }
    const struct stat before = statusOf(file);
    const QStringList entries = QDir(directory_->path()).entryList(QDir::System | QDir::Files);

    QCOMPARE(EditorTextFile::write(file, "new text"),
             failure.contains("%1") ? failure.arg(file) : failure);
    const struct stat after = statusOf(file);
    if (target == Target::NewFile) {
        QCOMPARE(contents(file), QByteArray("new text"));
        return;
    }
    QCOMPARE(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
    QCOMPARE(after.st_ino == before.st_ino, inPlace);
    // No temporary file is left behind, nor a recovery copy, and a link stays a link.
    QCOMPARE(QDir(directory_->path()).entryList(QDir::System | QDir::Files), entries);
    QCOMPARE(QDir(state_->path() + "/dualpad").entryList(QDir::Files | QDir::Hidden),
             QStringList());
    QCOMPARE(QFileInfo(file).isSymLink(), target == Target::SymbolicLink);
    if (S_ISREG(before.st_mode))
        QCOMPARE(contents(file), QByteArray("new text"));
    if (target == Target::SecondName)
        QCOMPARE(contents(path("second")), QByteArray("new text"));
    if (target == Target::PipeWithReader) {
        char byte = 0;
        QCOMPARE(::read(reader, &byte, 1), ssize_t(0));
    }
    if (target == Target::ExtendedAttribute) {
        char value[8] = {};
        QCOMPARE(::getxattr(nameOf(file).constData(), "user.origin", value, sizeof value),
                 ssize_t(4));
    }
}

// Ordinary users' cases run in a child with the user's rights; root's run here.
void TestEditorTextFile::writeKeepsOwnerAndMode_data() {
    QTest::addColumn<Who>("writer");
    QTest::addColumn<bool>("folderWritable"); // by the user
    QTest::addColumn<Who>("owner");
    QTest::addColumn<Who>("group");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("the user's own file")
        << Who::User << true << Who::User << Who::User << 0640 << false << true;
    // No new file can be made beside the old one, so the save has to go into the file itself.
    QTest::newRow("the user's file in a folder the user may not write")
        << Who::User << false << Who::User << Who::User << 0644 << false << false;
    QTest::newRow("the user's read-only file")
        << Who::User << true << Who::User << Who::User << 0444 << true << false;
    // A new file would belong to the user who saves. Keeping root as the owner is possible just by
    // writing in place.
    QTest::newRow("root's file the user may write")
        << Who::User << true << Who::Root << Who::Root << 0666 << false << false;
    // An ordinary user cannot give a file to a group they are not in, so a new file would lose the
    // group.
    QTest::newRow("the user's file of a group the user is not in")
        << Who::User << true << Who::User << Who::Root << 0664 << false << false;
    // Root can hand a new file to its former owner, so here replacing is possible and the odd mode
    // 0604 must still be carried over.
    QTest::newRow("the user's file saved by root")
        << Who::Root << true << Who::User << Who::User << 0604 << false << true;
}

void TestEditorTextFile::writeKeepsOwnerAndMode() {
    QFETCH(Who, writer);
    QFETCH(bool, folderWritable);
    QFETCH(Who, owner);
    QFETCH(Who, group);
    QFETCH(int, mode);
    QFETCH(bool, refused);
    QFETCH(bool, replaced);
    const bool root = OrdinaryUser::testsRunAsRoot();
    if (!root && (writer == Who::Root || owner == Who::Root || group == Who::Root))
        QSKIP("needs root to give the files their owners");
    QVERIFY(QFile::setPermissions(directory_->path(), QFile::ReadOwner | QFile::WriteOwner |
                                                          QFile::ExeOwner | QFile::ReadOther |
                                                          QFile::ExeOther));
    const QString folder = path("folder");
    const QString file = folder + "/a.txt";
    QVERIFY(QDir(directory_->path()).mkdir("folder"));
    put(file, "old text");
    QCOMPARE(::chown(nameOf(file).constData(), userIdOf(owner), groupIdOf(group)), 0);
    QCOMPARE(::chmod(nameOf(file).constData(), mode), 0);
    // Root may write any folder: the user's is one the user owns, the other root's.
    const Who folderOwner = folderWritable || !root ? Who::User : Who::Root;
    QCOMPARE(::chown(nameOf(folder).constData(), userIdOf(folderOwner), groupIdOf(folderOwner)), 0);
    QCOMPARE(::chmod(nameOf(folder).constData(), folderWritable || root ? 0755 : 0555), 0);
    const auto letTheFolderGo = qScopeGuard([&] { ::chmod(nameOf(folder).constData(), 0755); });
    const ino_t inode = statusOf(file).st_ino;

    const QString failure = writer == Who::Root ? EditorTextFile::write(file, "new text")
                                                : writeAsUser(file, "new text");
    QCOMPARE(failure, refused ? cannotCreate(file) : QString());
    QCOMPARE(contents(file), refused ? QByteArray("old text") : QByteArray("new text"));
    const struct stat after = statusOf(file);
    QCOMPARE(after.st_ino != inode, replaced);
    QCOMPARE(after.st_uid, userIdOf(owner));
    QCOMPARE(after.st_gid, groupIdOf(group));
    QCOMPARE(int(after.st_mode & 07777), mode);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"a.txt"});
}

// Written in place, the file gets its old bytes back when the new ones stop short.
void TestEditorTextFile::writeInPlaceStoppedShortKeepsTheOldBytes() {
    put(path("a.txt"), "old text");
    // The second name is what makes the save go in place, since a new file would leave "b.txt"
    // with the old text.
    QCOMPARE(::link(nameOf(path("a.txt")).constData(), nameOf(path("b.txt")).constData()), 0);
    QString failure;
    {
        const FileSizeLimit limit(4096);
        failure = EditorTextFile::write(path("a.txt"), QByteArray(1 << 20, 'x'));
    }
    QCOMPARE(failure, writeError);
    // Read through the other name, which shows that the shared file itself got its bytes back.
    QCOMPARE(contents(path("b.txt")), QByteArray("old text"));
    // The copy of the old bytes has served its purpose and must not pile up in the state folder.
    QCOMPARE(QDir(state_->path() + "/dualpad").entryList(QDir::Files), QStringList());
}

// Qt gives file names to the system as UTF-8. These names come out as the bytes of another
// name, or stand for bytes that no name decoded from: none of them is opened or written.
void TestEditorTextFile::namesThatWouldReachAnotherFile_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("lone high surrogate") << u"a"_qs + QChar(0xd800) + u".txt"_qs;
    QTest::newRow("lone low surrogate") << u"a"_qs + QChar(0xdc93) + u".txt"_qs;
    QTest::newRow("replacement mark") << u"a\ufffd.txt"_qs;
    // Given to the system as a C string, this name would end at the NUL and mean "a.txt".
    QTest::newRow("NUL inside") << u"a.txt"_qs + QChar(0) + u".bak"_qs;
}

void TestEditorTextFile::namesThatWouldReachAnotherFile() {
    QFETCH(QString, name);
    // These are the files the names could land on: "a.txt" when cut at the NUL, and the other two
    // when a lone surrogate is turned into "?" or U+FFFD. They exist beforehand, so a wrong turn
    // would change one of them.
    const QStringList others{u"a.txt"_qs, u"a?.txt"_qs, u"a\ufffd.txt"_qs};
    for (const QString &other : others)
        put(path(other), "other");
    const QString file = path(name);
    const auto result = EditorTextFile::read(file, cp932);
    QCOMPARE(result.failure, cannotOpen(file));
    QVERIFY(result.bytes.isEmpty());
    QCOMPARE(EditorTextFile::write(file, "new"), cannotCreate(file));
    // The count catches a new file made under some other altered name, hidden ones included.
    QCOMPARE(QDir(directory_->path()).entryList(QDir::Files | QDir::Hidden).size(), others.size());
    for (const QString &other : others)
        QCOMPARE(contents(path(other)), QByteArray("other"));
}

namespace {
// Every file and link under a folder: a file by its bytes, a link by its target.
QMap<QString, QByteArray> treeOf(const QString &folder) {
    QMap<QString, QByteArray> tree;
    // Links to folders are listed but not entered, so a loop of links cannot keep the walk going.
    // QDir::System is needed for links that lead nowhere.
    QDirIterator entries(folder,
                         QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString entry = entries.next();
        const QString name = QDir(folder).relativeFilePath(entry);
        // Asked before isFile(), which follows links and would record the bytes of the target in
        // place of the link.
        if (entries.fileInfo().isSymLink())
            tree[name] = "-> " + QFile::encodeName(entries.fileInfo().symLinkTarget());
        else if (entries.fileInfo().isFile())
            tree[name] = contents(entry);
    }
    return tree;
}

// Makes the links, each "name" -> "target" as written.
void makeLinks(const QString &folder, const Links &links) {
    // symlink() stores the target as plain text and does not ask whether it exists, so loops and
    // links to nothing can be made, in any order.
    for (const auto &[name, target] : links)
        QCOMPARE(::symlink(nameOf(target).constData(), nameOf(folder + '/' + name).constData()), 0);
}
} // namespace

// The layouts where a path reaches another file than its text suggests; "" for the file that
// changes where the system cannot resolve the path, which is refused.
void TestEditorTextFile::linksAreFollowedAsTheSystemFollowsThem_data() {
    QTest::addColumn<Who>("writer");
    QTest::addColumn<Links>("links");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("changed");
    Links chain40, chain41;
    // "chain/0" leads to "1", and so on up to "chain/39", which leads to "40"; the last link
    // leaves the folder for the real file. That makes 41 links.
    for (int link = 0; link < 41; ++link)
        chain41 << QPair<QString, QString>(QString("chain/%1").arg(link),
                                           link == 40 ? "../docs/todo.txt"
                                                      : QString::number(link + 1));
    // Without "chain/0" the chain starts at "chain/1" and has 40 links, the most that Linux
    // follows in one path. One more makes the system give up.
    chain40 = chain41.mid(1);
    for (const Who writer : {Who::Root, Who::User}) {
        const char *who = writer == Who::Root ? "root: " : "user: ";
        const auto row = [&](const char *name) {
            // Returned as a pointer because a plain return would try to copy the row, which cannot
            // be copied. The writer is filled in already; the callers add the other three columns.
            return &(QTest::newRow(qPrintable(QString(who) + name)) << writer);
        };
        *row("relative link through a linked folder")
            << Links{{"work", "docs/notes"}, {"docs/notes/todo.txt", "../todo.txt"}}
            << "work/todo.txt"
            << "docs/todo.txt";
        *row("loop") << Links{{"a", "b"}, {"b", "a"}} << "a"
                     << "";
        *row("chain of 40 links") << chain40 << "chain/1"
                                  << "docs/todo.txt";
        *row("chain of 41 links") << chain41 << "chain/0"
                                  << "";
        *row("link to nothing through a linked folder")
            << Links{{"work", "docs/notes"}, {"docs/notes/new.txt", "../created.txt"}}
            << "work/new.txt"
            << "docs/created.txt";
        *row("link to a link in another folder")
            << Links{{"first", "docs/notes/second"}, {"docs/notes/second", "../todo.txt"}}
            << "first"
            << "docs/todo.txt";
        *row("a part that is no folder") << Links{{"through", "todo.txt/inside"}} << "through"
                                         << "";
    }
}

void TestEditorTextFile::linksAreFollowedAsTheSystemFollowsThem() {
    QFETCH(Who, writer);
    QFETCH(Links, links);
    QFETCH(QString, saved);
    QFETCH(QString, changed);
    const QString top = path("top");
    QVERIFY(QDir().mkpath(top + "/docs/notes") && QDir().mkpath(top + "/chain"));
    put(top + "/docs/todo.txt", "ORIGINAL");
    put(top + "/todo.txt", "UNRELATED");
    makeLinks(top, links);
    if (OrdinaryUser::testsRunAsRoot()) {
        QVERIFY(QFile::setPermissions(directory_->path(), QFile::ReadOwner | QFile::WriteOwner |
                                                              QFile::ExeOwner | QFile::ExeOther));
        QCOMPARE(
            QProcess::execute(
                "chown",
                {"-hR", QString("%1:%2").arg(OrdinaryUser::userId()).arg(OrdinaryUser::groupId()),
                 top}),
            0);
    }
    const QString file = top + '/' + saved;
    // The row says what the system itself makes of the path.
    const int opened = ::open(nameOf(file).constData(), O_RDONLY);
    QCOMPARE(opened >= 0 || errno == ENOENT, !changed.isEmpty());
    if (opened >= 0)
        ::close(opened);
    QMap<QString, QByteArray> expected = treeOf(top);
    if (writer == Who::Root) {
        const auto result = EditorTextFile::read(file, cp932);
        QCOMPARE(result.bytes, expected.value(changed));
    }

    const QString failure =
        writer == Who::Root ? EditorTextFile::write(file, "NEW") : writeAsUser(file, "NEW");
    QCOMPARE(failure, changed.isEmpty() ? cannotCreate(file) : QString());
    if (!changed.isEmpty())
        expected[changed] = "NEW";
    QCOMPARE(treeOf(top), expected);
}

// A link under /proc leads to what a process has open, which its text does not name: the text of
// a removed file's link is its old name with " (deleted)", here the name of an unrelated file.
void TestEditorTextFile::linksUnderProcAreNotFollowedByTheirText() {
    const QString file = path("todo.txt");
    put(file, "ORIGINAL");
    const int held = ::open(nameOf(file).constData(), O_RDWR);
    QVERIFY(held >= 0);
    const auto close = qScopeGuard([&] { ::close(held); });
    // The name is gone, but the open descriptor keeps the file and its bytes alive.
    QVERIFY(QFile::remove(file));
    put(file + " (deleted)", "UNRELATED");
    const QString link = QString("/proc/self/fd/%1").arg(held);
    // Makes sure the trap is set: the text of the link does name the unrelated file.
    QCOMPARE(QFile::symLinkTarget(link), file + " (deleted)");

    QCOMPARE(EditorTextFile::read(link, cp932).failure, cannotOpen(link));
    QCOMPARE(EditorTextFile::write(link, "NEW"), cannotCreate(link));
    QCOMPARE(contents(file + " (deleted)"), QByteArray("UNRELATED"));
    // Opening the link lets the system itself follow it, so this reads the removed file and shows
    // that the refused save did not reach it.
    QCOMPARE(contents(link), QByteArray("ORIGINAL"));
}

namespace {
// Mounts of this process's own, which reach no other process; false where it may not have them.
bool privateMounts() {
    // The new namespace starts as a copy whose mounts may still pass changes on to the original,
    // so they are made private all the way down. The process cannot be moved twice to any use, so
    // the answer of the first call is kept.
    static const bool made = ::unshare(CLONE_NEWNS) == 0 &&
                             ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return made;
}

int inodeFlagsOf(const QString &path) {
    const int descriptor = ::open(nameOf(path).constData(), O_RDONLY);
    int flags = 0;
    if (descriptor < 0 || ::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) != 0)
        flags = -1;
    ::close(descriptor);
    return flags;
}
} // namespace

// The new length is reserved before anything is overwritten: on a full disk the file, written
// in place for its second name, keeps its old bytes.
void TestEditorTextFile::inPlaceSaveOntoAFullDiskKeepsTheOldBytes() {
    if (!privateMounts())
        QSKIP("needs a mount namespace of its own (root) for a small memory-backed disk");
    const QString disk = path("disk");
    QVERIFY(QDir().mkpath(disk));
    QCOMPARE(::mount("tmpfs", nameOf(disk).constData(), "tmpfs", 0, "size=256k"), 0);
    // Detaching works even while something on the disk is still open. It has to happen before the
    // temporary folder is removed, as a mount point cannot be.
    const auto unmount = qScopeGuard([&] { ::umount2(nameOf(disk).constData(), MNT_DETACH); });
    const QByteArray old(500 * 1024 / 4, 'o');
    // 102400 of the disk's 262144 bytes go to the file; the filler then takes what is left.
    put(disk + "/a.txt", old.left(100 * 1024));
    QCOMPARE(::link(nameOf(disk + "/a.txt").constData(), nameOf(disk + "/b.txt").constData()), 0);
    QFile filler(disk + "/filler");
    QVERIFY(filler.open(QIODevice::WriteOnly));
    // QFile buffers small writes, so a write can succeed on a full disk. The flush after it passes
    // the bytes on and reports when no space remains.
    while (filler.write(QByteArray(4096, 'f')) == 4096 && filler.flush())
        ;
    filler.close();
    const struct stat before = statusOf(disk + "/a.txt");

    // The text of 1 MiB could not fit even on the empty disk of 256 KiB.
    QCOMPARE(EditorTextFile::write(disk + "/b.txt", QByteArray(1 << 20, 'n')), writeError);
    QCOMPARE(contents(disk + "/a.txt"), old.left(100 * 1024));
    // Stopped before a byte was written, rather than written back.
    QCOMPARE(statusOf(disk + "/a.txt").st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    QCOMPARE(QDir(state_->path() + "/dualpad").entryList(QDir::Files), QStringList());
}

// A text kept as the program ends that the state folder's disk cannot hold goes to the folder in
// the home: kept nowhere, it would be lost.
void TestEditorTextFile::aTextKeptWithoutSaveFindsRoomInTheNextFolder() {
    if (!privateMounts())
        QSKIP("needs a mount namespace of its own (root) for a small memory-backed disk");
    QCOMPARE(::mount("tmpfs", nameOf(state_->path()).constData(), "tmpfs", 0, "size=64k,mode=0700"),
             0);
    const auto unmount =
        qScopeGuard([&] { ::umount2(nameOf(state_->path()).constData(), MNT_DETACH); });
    const QByteArray savedHome = qgetenv("HOME");
    const auto restore = qScopeGuard([&] { qputenv("HOME", savedHome); });
    const QString home = path("home");
    QVERIFY(QDir().mkpath(home));
    qputenv("HOME", QFile::encodeName(home));
    const QByteArray text(256 * 1024, 't');

    const std::optional<QString> kept = EditorTextFile::keepUnsaved(text, u"a.txt"_qs);
    QVERIFY(kept);
    QVERIFY2(kept->startsWith(home + "/.local/state/dualpad/a.txt~"), qPrintable(*kept));
    QCOMPARE(contents(*kept), text);
    // Nothing of it left on the full disk.
    QCOMPARE(QDir(state_->path() + "/dualpad").entryList(QDir::Files | QDir::Hidden),
             QStringList());
    QCOMPARE(
        EditorTextFile::keepUnsaved("short", u"b.txt"_qs).value_or(QString()).section('~', 0, 0),
        state_->path() + "/dualpad/b.txt");
}

// A file mounted over a name cannot be renamed over (EBUSY), as /etc/hosts in a container.
void TestEditorTextFile::fileHeldByAMountIsWrittenInPlace() {
    if (!privateMounts())
        QSKIP("needs a mount namespace of its own (root) to mount a file over another");
    put(path("source.txt"), "source");
    put(path("mounted.txt"), "mounted");
    // From here on the name "mounted.txt" shows the file "source.txt", whose text has to change
    // with it.
    QCOMPARE(::mount(nameOf(path("source.txt")).constData(),
                     nameOf(path("mounted.txt")).constData(), nullptr, MS_BIND, nullptr),
             0);
    const auto unmount =
        qScopeGuard([&] { ::umount2(nameOf(path("mounted.txt")).constData(), MNT_DETACH); });
    QCOMPARE(EditorTextFile::write(path("mounted.txt"), "new text"), QString());
    QCOMPARE(contents(path("mounted.txt")), QByteArray("new text"));
    QCOMPARE(contents(path("source.txt")), QByteArray("new text"));
}

// A folder that keeps its entries (chattr +a) lets no file be renamed over another nor removed:
// the save writes the file in place and leaves no file of its own there, whoever saves.
void TestEditorTextFile::appendOnlyFolderIsWrittenInPlace_data() {
    QTest::addColumn<Who>("writer");
    QTest::newRow("root") << Who::Root;
    QTest::newRow("user") << Who::User;
}

void TestEditorTextFile::appendOnlyFolderIsWrittenInPlace() {
    QFETCH(Who, writer);
    if (!OrdinaryUser::testsRunAsRoot())
        QSKIP("needs root to make a folder append-only (chattr +a)");
    QVERIFY(QFile::setPermissions(directory_->path(), QFile::ReadOwner | QFile::WriteOwner |
                                                          QFile::ExeOwner | QFile::ExeOther));
    const QString folder = path("kept");
    QVERIFY(QDir().mkpath(folder));
    const QString file = folder + "/a.txt";
    put(file, "old text");
    for (const QString &owned : {folder, file})
        QCOMPARE(::chown(nameOf(owned).constData(), userIdOf(writer), groupIdOf(writer)), 0);
    if (QProcess::execute("chattr", {"+a", folder}) != 0)
        QSKIP("no append-only folders here (chattr +a needs root and a file system that keeps it)");
    const auto letGo = qScopeGuard([&] { QProcess::execute("chattr", {"-a", folder}); });
    const ino_t inode = statusOf(file).st_ino;

    const QString failure = writer == Who::Root ? EditorTextFile::write(file, "new text")
                                                : writeAsUser(file, "new text");
    QCOMPARE(failure, QString());
    QCOMPARE(contents(file), QByteArray("new text"));
    QCOMPARE(statusOf(file).st_ino, inode);
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                    QDir::NoDotAndDotDot),
             QStringList{"a.txt"});
}

// Root started with a user's HOME or XDG_STATE_HOME (sudo -E) keeps its copies in its own home,
// and makes, changes or follows nothing of the user's there; a user given a folder of root's
// makes nothing in it, and saves in place only where a folder of the user's own is found.
void TestEditorTextFile::recoveryCopiesStayOutOfOtherUsersFolders_data() {
    QTest::addColumn<StateFolder>("state");
    QTest::newRow("root with the user's HOME") << StateFolder::UsersHome;
    QTest::newRow("root with the user's HOME, its state folder a link")
        << StateFolder::UsersHomeWithALinkedStateFolder;
    QTest::newRow("root with the user's HOME, root's folders in it")
        << StateFolder::UsersHomeWithRootsFoldersInIt;
    QTest::newRow("root with the user's XDG_STATE_HOME") << StateFolder::UsersStateFolder;
    QTest::newRow("root with a state folder through the user's link in a folder of root's")
        << StateFolder::UsersLinkInRootsFolder;
    QTest::newRow("user with a folder of root's open to all as XDG_STATE_HOME")
        << StateFolder::Shared;
}

void TestEditorTextFile::recoveryCopiesStayOutOfOtherUsersFolders() {
    QFETCH(StateFolder, state);
    if (!privateMounts())
        QSKIP("needs root, and a mount namespace of its own to put root's home on a memory disk");
    const QByteArray rootHome = ::getpwuid(0)->pw_dir;
    QCOMPARE(::mount("tmpfs", rootHome.constData(), "tmpfs", 0, "mode=0700"), 0);
    const auto unmount = qScopeGuard([&] { ::umount2(rootHome.constData(), MNT_DETACH); });
    const QByteArray savedHome = qgetenv("HOME");
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", savedHome);
        qputenv("XDG_STATE_HOME", QFile::encodeName(state_->path()));
    });
    QVERIFY(QFile::setPermissions(directory_->path(), QFile::ReadOwner | QFile::WriteOwner |
                                                          QFile::ExeOwner | QFile::ExeOther));
    const QString home = path("home");
    const QString elsewhere = path("elsewhere");
    QVERIFY(QDir().mkpath(home + "/.local") && QDir().mkpath(elsewhere));
    if (state == StateFolder::UsersHomeWithALinkedStateFolder)
        QVERIFY(QFile::link(elsewhere, home + "/.local/state"));
    if (state == StateFolder::Shared)
        QCOMPARE(::chmod(nameOf(elsewhere).constData(), 0777), 0);
    else
        QCOMPARE(
            QProcess::execute(
                "chown",
                {"-hR", QString("%1:%2").arg(OrdinaryUser::userId()).arg(OrdinaryUser::groupId()),
                 home}),
            0);
    if (state == StateFolder::UsersHomeWithRootsFoldersInIt)
        QVERIFY(QDir().mkpath(home + "/.local/state/dualpad"));
    const QString link = path("link");
    if (state == StateFolder::UsersLinkInRootsFolder) {
        QVERIFY(QFile::link(elsewhere, link));
        QCOMPARE(
            ::lchown(nameOf(link).constData(), OrdinaryUser::userId(), OrdinaryUser::groupId()), 0);
    }
    qputenv("HOME", QFile::encodeName(home));
    if (state == StateFolder::UsersStateFolder)
        qputenv("XDG_STATE_HOME", QFile::encodeName(home + "/.local"));
    else if (state == StateFolder::UsersLinkInRootsFolder)
        qputenv("XDG_STATE_HOME", QFile::encodeName(link));
    else if (state == StateFolder::Shared)
        qputenv("XDG_STATE_HOME", QFile::encodeName(elsewhere));
    else
        qunsetenv("XDG_STATE_HOME");
    const QString file = path("a.txt");
    put(file, "old text");
    QCOMPARE(::link(nameOf(file).constData(), nameOf(path("b.txt")).constData()), 0);
    QCOMPARE(::chown(nameOf(file).constData(), OrdinaryUser::userId(), OrdinaryUser::groupId()), 0);
    const QMap<QString, QByteArray> homeBefore = treeOf(home);
    const struct stat homeStatus = statusOf(home + "/.local");

    if (state == StateFolder::Shared) {
        // The user's own home (/nonexistent for nobody) has no folder to offer either.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_STATE_HOME", elsewhere);
        QCOMPARE(QString::fromUtf8(OrdinaryUser::run(EDITORTEXTFILE_CHILD,
                                                     {"write", file, "new text"}, environment)),
                 cannotCreate(file));
        QCOMPARE(contents(file), QByteArray("old text"));
    } else {
        QCOMPARE(EditorTextFile::write(file, "new text"), QString());
        QCOMPARE(contents(path("b.txt")), QByteArray("new text"));
        QVERIFY(QFileInfo(QFile::decodeName(rootHome) + "/.local/state/dualpad").isDir());
    }
    QCOMPARE(treeOf(home), homeBefore);
    QCOMPARE(statusOf(home + "/.local").st_uid, homeStatus.st_uid);
    QCOMPARE(int(statusOf(home + "/.local").st_mode & 07777), int(homeStatus.st_mode & 07777));
    QCOMPARE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// A new file would take the folder's default access list, and no inode flags: the file is
// written in place instead, and keeps who may read it and its flags.
void TestEditorTextFile::whatANewFileWouldNotCarryKeepsTheFile_data() {
    QTest::addColumn<QStringList>("command"); // %1 for the folder, %2 for the file
    QTest::addColumn<int>("flag");
    // A default access list applies to files made in the folder later, not to the one that is
    // there, so a replacement would have other readers than the original.
    QTest::newRow("folder with a default access list")
        << QStringList{"setfacl", "-d", "-m", "u:65534:rwx", "%1"} << 0;
    QTest::newRow("file not to take access times (A)")
        << QStringList{"chattr", "+A", "%2"} << int(FS_NOATIME_FL);
    QTest::newRow("file not to be dumped (d)")
        << QStringList{"chattr", "+d", "%2"} << int(FS_NODUMP_FL);
}

void TestEditorTextFile::whatANewFileWouldNotCarryKeepsTheFile() {
    QFETCH(QStringList, command);
    QFETCH(int, flag);
    const QString file = path("a.txt");
    put(file, "old text");
    QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    for (QString &argument : command)
        argument.replace("%1", directory_->path()).replace("%2", file);
    // The arguments are taken by reference, so execute() sees the list after the program's name
    // has been removed from it, in whatever order the two are evaluated.
    if (QProcess::execute(command.takeFirst(), command) != 0)
        QSKIP(flag ? "this file system keeps no inode flags (chattr)"
                   : "this file system keeps no access lists (setfacl, package acl)");
    const ino_t inode = statusOf(file).st_ino;
    QCOMPARE(EditorTextFile::write(file, "new text"), QString());
    QCOMPARE(contents(file), QByteArray("new text"));
    QCOMPARE(statusOf(file).st_ino, inode);
    // An access list is stored as an extended attribute, so an empty list of attributes shows that
    // the file took none from the folder.
    QCOMPARE(::listxattr(nameOf(file).constData(), nullptr, 0), ssize_t(0));
    QCOMPARE(int(statusOf(file).st_mode & 07777), 0640);
    if (flag)
        QCOMPARE(inodeFlagsOf(file) & flag, flag);
}

// Writing to a terminal nobody reads waits for ever, and reading one waits for a key.
void TestEditorTextFile::terminalsAreNeitherWrittenNorRead() {
    // Without O_NONBLOCK, the read at the end would wait for output that must not come.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    QVERIFY(master >= 0);
    const auto closeMaster = qScopeGuard([&] { ::close(master); });
    // The other side of the terminal cannot be opened until the master has granted and unlocked
    // it.
    QVERIFY(::grantpt(master) == 0 && ::unlockpt(master) == 0);
    const QString terminal = QString::fromLocal8Bit(::ptsname(master));
    // Held open, so that the terminal stays up whatever the save does.
    const int held = ::open(nameOf(terminal).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    QVERIFY(held >= 0);
    const auto closeHeld = qScopeGuard([&] { ::close(held); });
    QVERIFY(QFile::link(terminal, path("terminal")));
    // The terminal is tried by its own name and through a link, since a check of the link alone
    // would miss what is behind it.
    for (const QString &file : {terminal, path("terminal")}) {
        QCOMPARE(EditorTextFile::write(file, QByteArray(1 << 20, 'x')), cannotCreate(file));
        QCOMPARE(EditorTextFile::read(file, cp932).failure, cannotOpen(file));
    }
    char byte = 0;
    // Anything written to the terminal would arrive at the master. EAGAIN says that it is still
    // open and has nothing to deliver.
    QCOMPARE(::read(master, &byte, 1), ssize_t(-1));
    QCOMPARE(errno, EAGAIN);
}

// Another editor writing the file in place holds a write lock: it is neither read half written
// nor written in place by two at once. A program that can only read the file stops no save and
// no open, whoever saves; a replacing save writes no byte of the file held, so it goes on.
void TestEditorTextFile::lockedFilesAreLeftOnlyToAWriter_data() {
    QTest::addColumn<Lock>("lock");
    QTest::addColumn<bool>("secondName");
    QTest::addColumn<Who>("writer");
    QTest::addColumn<bool>("refused");
    QTest::newRow("reader's flock, lone file") << Lock::Flock << false << Who::Root << false;
    QTest::newRow("reader's flock, second name") << Lock::Flock << true << Who::Root << false;
    QTest::newRow("reader's read lock, lone file") << Lock::ReadLock << false << Who::Root << false;
    QTest::newRow("reader's read lock, second name")
        << Lock::ReadLock << true << Who::Root << false;
    QTest::newRow("writer's lock, lone file") << Lock::WriteLock << false << Who::Root << false;
    QTest::newRow("writer's lock, second name") << Lock::WriteLock << true << Who::Root << true;
    // Root's lock, as a reader, on the ordinary user's file.
    QTest::newRow("user: reader's flock, second name") << Lock::Flock << true << Who::User << false;
    QTest::newRow("user: reader's read lock, second name")
        << Lock::ReadLock << true << Who::User << false;
    QTest::newRow("user: writer's lock, lone file")
        << Lock::WriteLock << false << Who::User << false;
}

void TestEditorTextFile::lockedFilesAreLeftOnlyToAWriter() {
    QFETCH(Lock, lock);
    QFETCH(bool, secondName);
    QFETCH(Who, writer);
    QFETCH(bool, refused);
    if (writer == Who::User && !OrdinaryUser::testsRunAsRoot())
        QSKIP("the ordinary user's rows are this process's own here");
    QVERIFY(QFile::setPermissions(directory_->path(), QFile::ReadOwner | QFile::WriteOwner |
                                                          QFile::ExeOwner | QFile::ExeOther));
    const QString folder = path("folder");
    QVERIFY(QDir().mkpath(folder));
    const QString file = folder + "/a.txt";
    put(file, "old text");
    if (secondName)
        QCOMPARE(::link(nameOf(file).constData(), nameOf(folder + "/b.txt").constData()), 0);
    if (writer == Who::User)
        for (const QString &owned : {folder, file})
            QCOMPARE(::chown(nameOf(owned).constData(), userIdOf(writer), groupIdOf(writer)), 0);
    int holder = ::open(nameOf(file).constData(), lock == Lock::WriteLock ? O_RDWR : O_RDONLY);
    QVERIFY(holder >= 0);
    const auto release = qScopeGuard([&] {
        if (holder >= 0)
            ::close(holder);
    });
    struct flock request {};
    request.l_type = lock == Lock::WriteLock ? F_WRLCK : F_RDLCK;
    request.l_whence = SEEK_SET;
    QCOMPARE(
        lock == Lock::Flock ? ::flock(holder, LOCK_EX) : ::fcntl(holder, F_OFD_SETLK, &request), 0);

    const QString saved = writer == Who::Root ? EditorTextFile::write(file, "new text")
                                              : writeAsUser(file, "new text");
    QCOMPARE(saved, refused ? cannotCreate(file) : QString());
    QCOMPARE(contents(file), QByteArray(refused ? "old text" : "new text"));
    const auto opened = EditorTextFile::read(file, cp932);
    QCOMPARE(opened.failure, refused ? cannotOpen(file) : QString());
    ::close(std::exchange(holder, -1));
    QCOMPARE(EditorTextFile::write(file, "newer text"), QString());
    QCOMPARE(EditorTextFile::read(file, cp932).bytes, QByteArray("newer text"));
}

// The kernel's log is a regular file that waits for news; reading it would hang the window.
void TestEditorTextFile::filesThatWaitForNewsAreNotRead() {
    if (::access("/proc/kmsg", R_OK) != 0)
        QSKIP("/proc/kmsg is not readable here (root only)");
    // Permission to read does not guarantee that the open succeeds, as the kernel checks
    // privileges again at that point. Opening without blocking makes sure the probe itself cannot
    // wait.
    const int probe = ::open("/proc/kmsg", O_RDONLY | O_NONBLOCK);
    if (probe < 0)
        QSKIP("/proc/kmsg does not open here");
    ::close(probe);
    QCOMPARE(EditorTextFile::read("/proc/kmsg", cp932).failure, cannotOpen("/proc/kmsg"));
}
#endif

QTEST_GUILESS_MAIN(TestEditorTextFile)
#include "test_editortextfile.moc"
