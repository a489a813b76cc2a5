#include "CodePage.h"
#include "EditorTextFile.h"
#include "SystemCalls.h"

#include <QDir>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The fault planted in the table: the call after `callsBefore` others fails with `error`, or
// ends the process before it is made, as a crash or a kill would; a later call may fail too.
struct Fault {
    int callsBefore = -1; // no fault
    int error = 0;
    bool crash = false;
    int laterCallsBefore = -1; // no second failure
    int laterError = 0;
    void (*meddle)() = nullptr; // instead of failing, run before the call, which is then made
    int calls = 0;
    QList<int> renames; // which calls were renames
    QList<int> looks;   // which calls looked at a name (fstatat)
    QStringList order;  // the calls that put bytes on disk or into a file, with the file's path
};
Fault fault;
constexpr int crashedExitCode = 86;

template <auto Member, auto Other> constexpr bool isCall() {
    if constexpr (std::is_same_v<decltype(Member), decltype(Other)>)
        return Member == Other;
    else
        return false;
}

// The path of the file a descriptor stands for; a file without a name ends in " (deleted)".
template <typename... Rest> QString pathOf(int descriptor, Rest...) {
    return QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(descriptor));
}

template <auto Member> struct Faulty;
template <typename Result, typename... Arguments, Result (*SystemCalls::*Member)(Arguments...)>
struct Faulty<Member> {
    static Result call(Arguments... arguments) {
        if constexpr (isCall<Member, &SystemCalls::renameat>())
            fault.renames << fault.calls;
        if constexpr (isCall<Member, &SystemCalls::fstatat>())
            fault.looks << fault.calls;
        if constexpr (isCall<Member, &SystemCalls::fsync>())
            fault.order << "fsync " + pathOf(arguments...);
        if constexpr (isCall<Member, &SystemCalls::write>() ||
                      isCall<Member, &SystemCalls::pwrite>() ||
                      isCall<Member, &SystemCalls::ftruncate>())
            fault.order << "write " + pathOf(arguments...);
        const int call = fault.calls++;
        const bool fails = call == fault.callsBefore || call == fault.laterCallsBefore;
        if (!fails)
            return (SystemCalls::real.*Member)(arguments...);
        if (fault.meddle) {
            fault.meddle();
            return (SystemCalls::real.*Member)(arguments...);
        }
        if (fault.crash)
            ::_exit(crashedExitCode);
        // The user's own id cannot fail to come.
        if constexpr (isCall<Member, &SystemCalls::geteuid>())
            return (SystemCalls::real.*Member)(arguments...);
        // A failed close has closed the descriptor all the same.
        if constexpr (isCall<Member, &SystemCalls::close>())
            (SystemCalls::real.*Member)(arguments...);
        errno = call == fault.callsBefore ? fault.error : fault.laterError;
        if constexpr (std::is_pointer_v<Result>)
            return nullptr;
        else if constexpr (isCall<Member, &SystemCalls::isatty>())
            return 0; // isatty's failure, as for any file that is no terminal
        else
            return Result(-1);
    }
};

SystemCalls faultyCalls() {
    SystemCalls calls = SystemCalls::real;
    calls.realpath = Faulty<&SystemCalls::realpath>::call;
    calls.readlink = Faulty<&SystemCalls::readlink>::call;
    calls.readlinkat = Faulty<&SystemCalls::readlinkat>::call;
    calls.fstatat = Faulty<&SystemCalls::fstatat>::call;
    calls.fstat = Faulty<&SystemCalls::fstat>::call;
    calls.statx = Faulty<&SystemCalls::statx>::call;
    calls.open = Faulty<&SystemCalls::open>::call;
    calls.openat = Faulty<&SystemCalls::openat>::call;
    calls.mkdirat = Faulty<&SystemCalls::mkdirat>::call;
    calls.read = Faulty<&SystemCalls::read>::call;
    calls.pread = Faulty<&SystemCalls::pread>::call;
    calls.write = Faulty<&SystemCalls::write>::call;
    calls.pwrite = Faulty<&SystemCalls::pwrite>::call;
    calls.poll = Faulty<&SystemCalls::poll>::call;
    calls.fsync = Faulty<&SystemCalls::fsync>::call;
    calls.ftruncate = Faulty<&SystemCalls::ftruncate>::call;
    calls.fallocate = Faulty<&SystemCalls::fallocate>::call;
    calls.fchown = Faulty<&SystemCalls::fchown>::call;
    calls.fchmod = Faulty<&SystemCalls::fchmod>::call;
    calls.flistxattr = Faulty<&SystemCalls::flistxattr>::call;
    calls.fgetxattr = Faulty<&SystemCalls::fgetxattr>::call;
    calls.ioctl = Faulty<&SystemCalls::ioctl>::call;
    calls.linkat = Faulty<&SystemCalls::linkat>::call;
    calls.renameat = Faulty<&SystemCalls::renameat>::call;
    calls.unlinkat = Faulty<&SystemCalls::unlinkat>::call;
    calls.fcntl = Faulty<&SystemCalls::fcntl>::call;
    calls.close = Faulty<&SystemCalls::close>::call;
    calls.isatty = Faulty<&SystemCalls::isatty>::call;
    calls.geteuid = Faulty<&SystemCalls::geteuid>::call;
    calls.sysconf = Faulty<&SystemCalls::sysconf>::call;
    return calls;
}

const int errors[] = {ENOSPC, EDQUOT, EIO,   EFBIG, EINTR,
                      EAGAIN, EACCES, EPERM, EBUSY, ENAMETOOLONG};

const QByteArray oldBytes = "the old text, longer than the new";
const QByteArray newBytes = "the new text";

// Each file of a folder and what it holds.
QMap<QString, QByteArray> filesIn(const QString &folder) {
    QMap<QString, QByteArray> files;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        QFile file(dir.filePath(name));
        files[name] = file.open(QIODevice::ReadOnly) ? file.readAll() : "(unreadable)";
    }
    return files;
}

void put(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// What the file was before a save.
enum class Before { NoFile, LoneFile, SecondName };

// A save onto a fixture in memory-backed folders, and what it left.
class Scene {
public:
    explicit Scene(Before before)
        : before_(before) {
        const QString base = QDir("/dev/shm").exists() ? "/dev/shm" : QDir::tempPath();
        folder_ = std::make_unique<QTemporaryDir>(base + "/faults-XXXXXX");
        state_ = std::make_unique<QTemporaryDir>(base + "/faults-state-XXXXXX");
        qputenv("XDG_STATE_HOME", QFile::encodeName(state_->path()));
        if (before != Before::NoFile)
            write("a.txt", oldBytes);
        if (before == Before::SecondName)
            QCOMPARE(::link(QFile::encodeName(path()).constData(),
                            QFile::encodeName(folder_->filePath("b.txt")).constData()),
                     0);
    }
    QString path() const { return folder_->filePath("a.txt"); }
    QMap<QString, QByteArray> files() const { return filesIn(folder_->path()); }
    QString copyFolder() const { return QDir(state_->path()).canonicalPath() + "/dualpad"; }
    QMap<QString, QByteArray> copies() const { return filesIn(copyFolder()); }
    QString folder() const { return QDir(folder_->path()).canonicalPath(); }

    // The files the save may leave: the old or the new bytes under each name the file has.
    bool holds(const QByteArray &bytes) const {
        QMap<QString, QByteArray> expected;
        if (!bytes.isNull()) {
            expected["a.txt"] = bytes;
            if (before_ == Before::SecondName)
                expected["b.txt"] = bytes;
        }
        return files() == expected;
    }
    QByteArray old() const { return before_ == Before::NoFile ? QByteArray() : oldBytes; }
    void remove(const QString &name) const { QFile::remove(folder_->filePath(name)); }
    void put(const QString &name, const QByteArray &bytes) { write(name, bytes); }

private:
    void write(const QString &name, const QByteArray &bytes) {
        ::put(folder_->filePath(name), bytes);
    }
    Before before_;
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<QTemporaryDir> state_;
};

// What another program does to the name while the save holds the file, once.
enum class Meddling { RenamedOver, Removed, LinkedElsewhere };
Meddling meddling;
QString meddledPath;
bool meddled = false;

void meddle() {
    if (std::exchange(meddled, true))
        return;
    if (meddling == Meddling::RenamedOver) {
        const QString theirs = meddledPath + ".theirs";
        QFile file(theirs);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("their text") == 10);
        file.close();
        QCOMPARE(::rename(QFile::encodeName(theirs).constData(),
                          QFile::encodeName(meddledPath).constData()),
                 0);
    } else if (meddling == Meddling::Removed) {
        QVERIFY(QFile::remove(meddledPath));
    } else {
        const QString link = meddledPath + ".link";
        QVERIFY(QFile::link("elsewhere.txt", link));
        QCOMPARE(::rename(QFile::encodeName(link).constData(),
                          QFile::encodeName(meddledPath).constData()),
                 0);
    }
}

QString describe(int call, int error) {
    return QStringLiteral("call %1, %2").arg(call).arg(QString::fromLocal8Bit(strerror(error)));
}

} // namespace

Q_DECLARE_METATYPE(Before)
Q_DECLARE_METATYPE(Meddling)

// Every system call of a save and of an open made to fail in turn with each error it may give,
// and the save stopped dead before each: the file is always the old bytes or the new ones.
class TestFileFaults : public QObject {
    Q_OBJECT

private slots:
    void init() { systemCalls() = faultyCalls(); }
    void cleanup() {
        systemCalls() = SystemCalls::real;
        fault = {};
    }
    void everyFailedCallLeavesTheOldOrTheNewBytes_data();
    void everyFailedCallLeavesTheOldOrTheNewBytes();
    void everyCrashLeavesTheOldOrTheNewBytes_data();
    void everyCrashLeavesTheOldOrTheNewBytes();
    void everyFailedCallOfAnOpenIsCannotOpen();
    void everyChangeFromOutsideLeavesTheNewTextWhereTheNameLeads_data();
    void everyChangeFromOutsideLeavesTheNewTextWhereTheNameLeads();
    void aDeviceThatTakesNothingFailsTheWrite();
    void everyFailedCallOfADeviceSaveAloneOrAfterAnotherIsRetriedOrReported();
    void aPathSwappedAfterResolvingIsNotFollowed_data();
    void aPathSwappedAfterResolvingIsNotFollowed();
    void aFileThatCannotBeSyncedGetsItsOldBytesBackWithoutACopyLeft();
    void aSaveFinishedByAnotherEditorJustBeforeTheLockIsWhatAFailureLeaves();
    void aFilePutInPlaceFromOutsideIsWhereTheSaveLands_data();
    void aFilePutInPlaceFromOutsideIsWhereTheSaveLands();
    void anOpenReadsTheFilePutInPlaceBeforeItsLock();
    void aCopyOfALongNameIsNamedInWholeCharacters();
    void copiesAreMadeWhereNoFileWithoutANameCanBe();
};

namespace {
// The calls of a save that no fault stops, and which of them are renames.
Fault cleanSave(Before before) {
    Scene scene(before);
    fault = {};
    const QString failure = EditorTextFile::write(scene.path(), newBytes);
    if (!failure.isEmpty() || !scene.holds(newBytes))
        fault.calls = -1;
    // The paths as the scene's own: "copies/…" in the folder of the recovery copies.
    for (QString &call : fault.order)
        call.replace(scene.copyFolder(), "copies").replace(scene.folder() + '/', QString());
    return fault;
}

void addScenes() {
    QTest::addColumn<Before>("before");
    QTest::newRow("new file") << Before::NoFile;
    QTest::newRow("lone file, replaced") << Before::LoneFile;
    QTest::newRow("file with a second name, written in place") << Before::SecondName;
}
} // namespace

void TestFileFaults::everyFailedCallLeavesTheOldOrTheNewBytes_data() {
    addScenes();
}

void TestFileFaults::everyFailedCallLeavesTheOldOrTheNewBytes() {
    QFETCH(Before, before);
    const int calls = cleanSave(before).calls;
    QVERIFY(calls > 0);
    for (int call = 0; call < calls; ++call) {
        for (const int error : errors) {
            Scene scene(before);
            fault = {call, error};
            const QString failure = EditorTextFile::write(scene.path(), newBytes);
            const QString where = describe(call, error);
            if (error == EINTR)
                QVERIFY2(failure.isEmpty() && scene.holds(newBytes), qPrintable(where));
            else if (failure.isEmpty())
                QVERIFY2(scene.holds(newBytes), qPrintable(where));
            else
                QVERIFY2(scene.holds(scene.old()) || scene.holds(newBytes),
                         qPrintable(where + ": " + failure));
            // A copy left behind (its removal failed) holds the old bytes.
            for (const QByteArray &copy : scene.copies())
                QVERIFY2(copy == oldBytes, qPrintable(where));
        }
    }
    qInfo("%d calls, each failed with %d errors", calls, int(std::size(errors)));
}

void TestFileFaults::everyCrashLeavesTheOldOrTheNewBytes_data() {
    addScenes();
}

void TestFileFaults::everyCrashLeavesTheOldOrTheNewBytes() {
    QFETCH(Before, before);
    const Fault clean = cleanSave(before);
    const int calls = clean.calls;
    QVERIFY(calls > 0);
    // The process stopped dead leaves what the system took in its memory; the machine stopped
    // keeps only what is on disk. So the old bytes are on disk in their copy, and its name in its
    // folder, before the file is written over.
    const qsizetype overwritten = clean.order.indexOf(QRegularExpression("^write a\\.txt$"));
    QCOMPARE(overwritten >= 0, before == Before::SecondName);
    if (overwritten >= 0) {
        const QStringList first = clean.order.first(overwritten);
        QVERIFY2(first.indexOf(QRegularExpression("fsync copies/.*")) >= 0 &&
                     first.contains("fsync copies"),
                 qPrintable(clean.order.join(", ")));
    }
    for (int call = 0; call <= calls; ++call) {
        Scene scene(before);
        fault = {call, 0, true};
        const pid_t child = ::fork();
        if (child == 0) {
            EditorTextFile::write(scene.path(), newBytes);
            ::_exit(0);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), call == calls ? 0 : crashedExitCode);
        const QString where = QStringLiteral("crash before call %1").arg(call);
        // Between naming the new file and renaming it over the old one, the new file is left
        // whole under its temporary name.
        if (clean.renames.contains(call)) {
            const QStringList strays =
                scene.files().keys().filter(QRegularExpression("^\\.dualpad-"));
            QCOMPARE(strays.size(), 1);
            QCOMPARE(scene.files().value(strays.first()), newBytes);
            scene.remove(strays.first());
        }
        const bool whole = scene.holds(newBytes) || scene.holds(scene.old());
        const QList<QByteArray> copies = scene.copies().values();
        // Cut short while written in place, the file's old bytes wait in their copy; a copy
        // left behind never holds less.
        QVERIFY2(whole || copies == QList<QByteArray>{oldBytes}, qPrintable(where));
        QVERIFY2(copies.isEmpty() || copies == QList<QByteArray>{oldBytes}, qPrintable(where));
    }
}

// Another program renames a file over the name, removes it or puts a link to another file in its
// place, before each call of a save in turn: a save that says it is done has left the new text
// where the name leads, unless the change came after its last look at the name (a later save's
// of the other program); a second name keeps the old text or has the new one, and nothing of the
// save's own is left beside them.
void TestFileFaults::everyChangeFromOutsideLeavesTheNewTextWhereTheNameLeads_data() {
    QTest::addColumn<Before>("before");
    QTest::addColumn<Meddling>("what");
    for (const Before before : {Before::NoFile, Before::LoneFile, Before::SecondName}) {
        const char *scene = before == Before::NoFile     ? "new file"
                            : before == Before::LoneFile ? "lone file"
                                                         : "second name";
        QTest::addRow("%s, renamed over", scene) << before << Meddling::RenamedOver;
        QTest::addRow("%s, removed", scene) << before << Meddling::Removed;
        QTest::addRow("%s, linked elsewhere", scene) << before << Meddling::LinkedElsewhere;
    }
}

void TestFileFaults::everyChangeFromOutsideLeavesTheNewTextWhereTheNameLeads() {
    QFETCH(Before, before);
    QFETCH(Meddling, what);
    const Fault clean = cleanSave(before);
    QVERIFY(clean.calls > 0);
    const int lastLook =
        std::max(clean.looks.last(), clean.renames.value(clean.renames.size() - 1));
    meddling = what;
    for (int call = 0; call < clean.calls; ++call) {
        Scene scene(before);
        meddledPath = scene.path();
        meddled = false;
        if (what == Meddling::Removed && before == Before::NoFile)
            break;
        scene.put("elsewhere.txt", "elsewhere");
        fault = {call};
        fault.meddle = meddle;
        const QString failure = EditorTextFile::write(scene.path(), newBytes);
        QVERIFY(meddled);
        const QString where = QStringLiteral("changed before call %1").arg(call);
        const QMap<QString, QByteArray> files = scene.files();
        QFile named(scene.path());
        const QByteArray leadsTo = named.open(QIODevice::ReadOnly) ? named.readAll() : "(none)";
        if (failure.isEmpty() && call <= lastLook)
            QVERIFY2(leadsTo == newBytes, qPrintable(where));
        if (before == Before::SecondName)
            QVERIFY2(files.value("b.txt") == oldBytes ||
                         (files.value("b.txt") == newBytes && call > lastLook - 2),
                     qPrintable(where + ": " + files.value("b.txt")));
        QStringList names = files.keys();
        names.removeAll("elsewhere.txt");
        names.removeAll("b.txt");
        names.removeAll("a.txt");
        QVERIFY2(names.isEmpty(), qPrintable(where + ": " + names.join(' ')));
        const QList<QByteArray> copies = scene.copies().values();
        QVERIFY2(copies.isEmpty() || (!failure.isEmpty() && copies == QList<QByteArray>{oldBytes}),
                 qPrintable(where));
    }
}

// An open made to fail anywhere says the file cannot be opened, and never gives other bytes.
void TestFileFaults::everyFailedCallOfAnOpenIsCannotOpen() {
    Scene scene(Before::LoneFile);
    const CodePage codePage("CP932");
    fault = {};
    QCOMPARE(EditorTextFile::read(scene.path(), codePage).bytes, oldBytes);
    const int calls = fault.calls;
    const QString cannotOpen = u"ファイル "_qs + scene.path() + u" は開けません"_qs;
    for (int call = 0; call < calls; ++call) {
        for (const int error : errors) {
            fault = {call, error};
            const EditorTextFile::ReadResult result = EditorTextFile::read(scene.path(), codePage);
            const QString where = describe(call, error);
            if (error == EINTR || result.failure.isEmpty())
                QVERIFY2(result.failure.isEmpty() && result.bytes == oldBytes, qPrintable(where));
            else
                QVERIFY2(result.failure == cannotOpen && result.bytes.isEmpty(), qPrintable(where));
        }
    }
    QVERIFY(scene.holds(oldBytes));
}

// A device that never takes the bytes (EAGAIN, and no room for a while) fails the save rather
// than keep the window waiting.
void TestFileFaults::aDeviceThatTakesNothingFailsTheWrite() {
    static int waited = 0;
    systemCalls().write = [](int, const void *, size_t) -> ssize_t {
        errno = EAGAIN;
        return -1;
    };
    systemCalls().poll = [](pollfd *, nfds_t, int milliseconds) {
        waited = milliseconds;
        return 0;
    };
    QCOMPARE(EditorTextFile::write("/dev/null", "text"), u"ストリームへの書き込みエラー"_qs);
    QVERIFY(waited > 0 && waited <= 10000);
}

// Each call of a save onto a device made to fail with each error, alone and then with each later
// call failing too, as EAGAIN from a write and then EINTR from the wait for room: an interrupted
// call is made again, so that it ends as the first failure alone.
void TestFileFaults::everyFailedCallOfADeviceSaveAloneOrAfterAnotherIsRetriedOrReported() {
    const QString device = "/dev/null";
    const QStringList reported{QString(), u"ストリームへの書き込みエラー"_qs,
                               u"ファイル "_qs + device + u" を作成できません"_qs};
    fault = {};
    QCOMPARE(EditorTextFile::write(device, "text"), QString());
    const int calls = fault.calls;
    int pairs = 0;
    for (int call = 0; call < calls; ++call) {
        for (const int error : errors) {
            fault = {call, error};
            const QString alone = EditorTextFile::write(device, "text");
            const int callsThen = fault.calls;
            const QString where = describe(call, error);
            QVERIFY2(reported.contains(alone), qPrintable(where + ": " + alone));
            if (error == EINTR)
                QVERIFY2(alone.isEmpty(), qPrintable(where));
            for (int later = call + 1; later < callsThen; ++later) {
                for (const int laterError : errors) {
                    fault = {call, error, false, later, laterError};
                    const QString failure = EditorTextFile::write(device, "text");
                    const QString both = where + " then " + describe(later, laterError);
                    QVERIFY2(reported.contains(failure), qPrintable(both + ": " + failure));
                    if (laterError == EINTR)
                        QVERIFY2(failure == alone, qPrintable(both + ": " + failure));
                    ++pairs;
                }
            }
        }
    }
    qInfo("%d calls, each failed with %d errors, and %d pairs", calls, int(std::size(errors)),
          pairs);
}

// What could lead elsewhere when swapped for a link between resolving the path and opening it.
enum class Swapped { Folder, FileName };
Q_DECLARE_METATYPE(Swapped)

void TestFileFaults::aPathSwappedAfterResolvingIsNotFollowed_data() {
    QTest::addColumn<Swapped>("swapped");
    QTest::newRow("a folder on the way") << Swapped::Folder;
    QTest::newRow("the file's own name") << Swapped::FileName;
}

// A folder on the way, or the file's own name, swapped for a link between resolving the path and
// opening it would lead elsewhere: the save and the open are refused rather than go there.
void TestFileFaults::aPathSwappedAfterResolvingIsNotFollowed() {
    QFETCH(Swapped, swapped);
    static std::unique_ptr<QTemporaryDir> top;
    top = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir(top->path()).mkpath("work/inner") && QDir(top->path()).mkpath("elsewhere/inner"));
    const QString file = top->filePath("work/inner/a.txt");
    const QString elsewhere = top->filePath("elsewhere/inner/a.txt");
    if (swapped == Swapped::Folder) {
        systemCalls().open = [](const char *path, int flags, mode_t mode) {
            if (QByteArray(path).endsWith("/work/inner") &&
                !QFile::exists(top->filePath("moved"))) {
                QDir(top->path()).rename("work", "moved");
                QFile::link("elsewhere", top->filePath("work"));
            }
            return SystemCalls::real.open(path, flags, mode);
        };
    } else {
        put(file, "old");
        // The file elsewhere has a second name, so that a save onto it would write it in place.
        put(elsewhere, "elsewhere");
        QCOMPARE(::link(QFile::encodeName(elsewhere).constData(),
                        QFile::encodeName(top->filePath("elsewhere/inner/b.txt")).constData()),
                 0);
        systemCalls().openat = [](int folder, const char *name, int flags, mode_t mode) {
            if (QByteArray(name) == "a.txt" && !QFile::exists(top->filePath("moved"))) {
                QDir(top->path()).rename("work/inner/a.txt", "moved");
                QFile::link(top->filePath("elsewhere/inner/a.txt"),
                            top->filePath("work/inner/a.txt"));
            }
            return SystemCalls::real.openat(folder, name, flags, mode);
        };
    }
    QCOMPARE(EditorTextFile::write(file, "new"), u"ファイル "_qs + file + u" を作成できません"_qs);
    QVERIFY(QFile::exists(top->filePath("moved")));
    if (swapped == Swapped::Folder) {
        QVERIFY(!QFile::exists(elsewhere));
        QVERIFY(!QFile::exists(top->filePath("moved/inner/a.txt")));
        return;
    }
    QCOMPARE(QFileInfo(file).symLinkTarget(), elsewhere);
    QFile other(elsewhere);
    QVERIFY(other.open(QIODevice::ReadOnly));
    QCOMPARE(other.readAll(), QByteArray("elsewhere"));
    // Nor does an open read the other file.
    QVERIFY(QFile::remove(file) && QFile::rename(top->filePath("moved"), file));
    const EditorTextFile::ReadResult read = EditorTextFile::read(file, CodePage("CP932"));
    QCOMPARE(read.bytes, QByteArray());
    QCOMPARE(read.failure, u"ファイル "_qs + file + u" は開けません"_qs);
}

// Files under /proc take no fsync (EINVAL) but take their bytes: a save written in place that
// fails there gets its old bytes back, and its copy is not left behind as if that had failed.
void TestFileFaults::aFileThatCannotBeSyncedGetsItsOldBytesBackWithoutACopyLeft() {
    static bool newBytesFailed = false;
    newBytesFailed = false;
    systemCalls().fsync = [](int descriptor) {
        if (!QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(descriptor))
                 .endsWith("/a.txt"))
            return SystemCalls::real.fsync(descriptor);
        errno = EINVAL;
        return -1;
    };
    systemCalls().pwrite = [](int descriptor, const void *bytes, size_t size,
                              off_t offset) -> ssize_t {
        if (QByteArray(static_cast<const char *>(bytes), qsizetype(size)) == newBytes) {
            newBytesFailed = true;
            errno = EIO;
            return -1;
        }
        return SystemCalls::real.pwrite(descriptor, bytes, size, offset);
    };
    Scene scene(Before::SecondName);
    QCOMPARE(EditorTextFile::write(scene.path(), newBytes), u"ストリームへの書き込みエラー"_qs);
    QVERIFY(newBytesFailed);
    QVERIFY(scene.holds(oldBytes));
    QCOMPARE(scene.copies(), (QMap<QString, QByteArray>()));
}

// Another editor that ends its save of the file, longer than before, just as this one takes the
// lock: a failure then leaves the file as the other editor left it, not cut to the length seen
// before the lock.
void TestFileFaults::aSaveFinishedByAnotherEditorJustBeforeTheLockIsWhatAFailureLeaves() {
    static QString file;
    systemCalls().fcntl = [](int descriptor, int command, struct flock *lock) {
        if (lock->l_type == F_WRLCK) {
            QFile other(file);
            if (!other.open(QIODevice::Append) || other.write(" and more") != 9)
                return -1;
        }
        return SystemCalls::real.fcntl(descriptor, command, lock);
    };
    systemCalls().pwrite = [](int descriptor, const void *bytes, size_t size,
                              off_t offset) -> ssize_t {
        if (QByteArray(static_cast<const char *>(bytes), qsizetype(size)) != newBytes)
            return SystemCalls::real.pwrite(descriptor, bytes, size, offset);
        errno = EIO;
        return -1;
    };
    Scene scene(Before::SecondName);
    file = scene.path();
    QCOMPARE(EditorTextFile::write(scene.path(), newBytes), u"ストリームへの書き込みエラー"_qs);
    QVERIFY(scene.holds(oldBytes + " and more"));
    QCOMPARE(scene.copies(), (QMap<QString, QByteArray>()));
}

// Another program puts a file of its own in the place of the one the save writes in place (a
// save of another editor, sed -i), or removes its name, as the save takes its lock or once the
// new bytes are in: the new text lands where the name leads, and the file moved away keeps (or
// gets back) its old bytes.
void TestFileFaults::aFilePutInPlaceFromOutsideIsWhereTheSaveLands_data() {
    QTest::addColumn<Meddling>("what");
    QTest::addColumn<bool>("atTheLock"); // else once the new bytes are in
    QTest::newRow("renamed over at the lock") << Meddling::RenamedOver << true;
    QTest::newRow("removed at the lock") << Meddling::Removed << true;
    QTest::newRow("renamed over once written") << Meddling::RenamedOver << false;
    QTest::newRow("removed once written") << Meddling::Removed << false;
}

void TestFileFaults::aFilePutInPlaceFromOutsideIsWhereTheSaveLands() {
    QFETCH(Meddling, what);
    QFETCH(bool, atTheLock);
    meddling = what;
    meddled = false;
    if (atTheLock)
        systemCalls().fcntl = [](int descriptor, int command, struct flock *lock) {
            meddle();
            return SystemCalls::real.fcntl(descriptor, command, lock);
        };
    else
        systemCalls().ftruncate = [](int descriptor, off_t length) {
            meddle();
            return SystemCalls::real.ftruncate(descriptor, length);
        };
    Scene scene(Before::SecondName);
    meddledPath = scene.path();
    QCOMPARE(EditorTextFile::write(scene.path(), newBytes), QString());
    QVERIFY(meddled);
    QCOMPARE(scene.files(), (QMap<QString, QByteArray>{{"a.txt", newBytes}, {"b.txt", oldBytes}}));
    QCOMPARE(scene.copies(), (QMap<QString, QByteArray>()));
}

// A file renamed over the name while the open waits for its lock, the old file kept by its second
// name: the open reads the file the name leads to.
void TestFileFaults::anOpenReadsTheFilePutInPlaceBeforeItsLock() {
    meddling = Meddling::RenamedOver;
    meddled = false;
    systemCalls().fcntl = [](int descriptor, int command, struct flock *lock) {
        meddle();
        return SystemCalls::real.fcntl(descriptor, command, lock);
    };
    Scene scene(Before::SecondName);
    meddledPath = scene.path();
    const EditorTextFile::ReadResult result = EditorTextFile::read(scene.path(), CodePage("CP932"));
    QVERIFY(meddled);
    QCOMPARE(result.failure, QString());
    QCOMPARE(result.bytes, QByteArray("their text"));
}

// A name too long to take the time beside it is shortened at the start of a character, so that
// the copy's name is a name the editor can open.
void TestFileFaults::aCopyOfALongNameIsNamedInWholeCharacters() {
    Scene scene(Before::NoFile);
    const QString name = QString(81, QChar(0x3042)) + ".txt";
    const QString file = QFileInfo(scene.path()).dir().filePath(name);
    QFile old(file);
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write(oldBytes) == oldBytes.size());
    old.close();
    QCOMPARE(::link(QFile::encodeName(file).constData(),
                    QFile::encodeName(file + ".second").constData()),
             0);
    // Stopped dead once the copy is made, so that it stays.
    const pid_t child = ::fork();
    if (child == 0) {
        systemCalls().fallocate = [](int, int, off_t, off_t) -> int { ::_exit(crashedExitCode); };
        EditorTextFile::write(file, newBytes);
        ::_exit(0);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QCOMPARE(WEXITSTATUS(status), crashedExitCode);
    const QStringList copies = scene.copies().keys();
    QCOMPARE(copies.size(), 1);
    QVERIFY2(copies.first().startsWith(QString(66, QChar(0x3042)) + '~'),
             qPrintable(copies.first()));
    QCOMPARE(
        EditorTextFile::read(scene.copyFolder() + '/' + copies.first(), CodePage("CP932")).bytes,
        oldBytes);
}

// A file system that makes no file without a name (NFS, FUSE) still takes the recovery copies,
// which keep the old bytes of an in-place save and the text kept as the program ends.
void TestFileFaults::copiesAreMadeWhereNoFileWithoutANameCanBe() {
    systemCalls().openat = [](int folder, const char *name, int flags, mode_t mode) {
        if ((flags & O_TMPFILE) == O_TMPFILE) {
            errno = EOPNOTSUPP;
            return -1;
        }
        return SystemCalls::real.openat(folder, name, flags, mode);
    };
    Scene scene(Before::SecondName);
    const std::optional<QString> kept = EditorTextFile::keepUnsaved("kept", u"a.txt"_qs);
    QVERIFY(kept);
    const QString keptName = QFileInfo(*kept).fileName();
    QCOMPARE(scene.copies(), (QMap<QString, QByteArray>{{keptName, "kept"}}));

    QCOMPARE(EditorTextFile::write(scene.path(), newBytes), QString());
    QVERIFY(scene.holds(newBytes));
    QCOMPARE(scene.copies().keys(), QStringList{keptName});

    // Stopped dead once the copy is made, so that it stays, whole and under its own name.
    const pid_t child = ::fork();
    if (child == 0) {
        systemCalls().fallocate = [](int, int, off_t, off_t) -> int { ::_exit(crashedExitCode); };
        EditorTextFile::write(scene.path(), oldBytes);
        ::_exit(0);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QCOMPARE(WEXITSTATUS(status), crashedExitCode);
    QMap<QString, QByteArray> copies = scene.copies();
    QCOMPARE(copies.take(keptName), QByteArray("kept"));
    QCOMPARE(copies.size(), 1);
    QVERIFY2(copies.firstKey().startsWith(u"a.txt~"_qs), qPrintable(copies.firstKey()));
    QCOMPARE(copies.first(), newBytes);
}

QTEST_GUILESS_MAIN(TestFileFaults)
#include "test_file_faults.moc"
