#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

// The program itself, started under a limit of the size of the files it may write (ulimit -f),
// with the signal the system sends past it left as the system has it: the save fails with the
// write error, and the program goes on with its text.
class TestSizeLimitXcb : public QObject {
    Q_OBJECT

private slots:
    void saveOverTheLimitFailsAndTheProgramGoesOn();
};

namespace {

constexpr rlim_t sizeLimit = 16;

QString xdotool(const QStringList &arguments) {
    QProcess tool;
    tool.start("xdotool", arguments);
    tool.waitForFinished(10000);
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

// The titles of the program's shown windows.
QStringList windowTitles(qint64 pid) {
    QStringList titles;
    const QString windows = xdotool({"search", "--onlyvisible", "--pid", QString::number(pid)});
    for (const QString &window : windows.split('\n', Qt::SkipEmptyParts))
        titles << xdotool({"getwindowname", window});
    return titles;
}

} // namespace

void TestSizeLimitXcb::saveOverTheLimitFailsAndTheProgramGoesOn() {
    if (QStandardPaths::findExecutable("xdotool").isEmpty())
        QSKIP("xdotool is not installed");
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    environment.insert("XDG_STATE_HOME", home.filePath("state"));
    program.setProcessEnvironment(environment);
    program.setChildProcessModifier([] {
        const rlimit limit{sizeLimit, RLIM_INFINITY};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::signal(SIGXFSZ, SIG_DFL);
    });
    program.start(QStringLiteral(PROGRAM_PATH), {});
    QVERIFY(program.waitForStarted());
    const auto stop = qScopeGuard([&] {
        program.kill();
        program.waitForFinished();
    });
    const QString pid = QString::number(program.processId());
    QString window;
    QVERIFY(QTest::qWaitFor(
        [&] {
            return !(window = xdotool({"search", "--onlyvisible", "--pid", pid})).isEmpty();
        },
        10000));
    xdotool({"windowfocus", "--sync", window.section('\n', 0, 0)});
    const QString text = "a text longer than the limit";
    QVERIFY(text.size() > int(sizeLimit));
    xdotool({"type", "--delay", "10", text});
    xdotool({"key", "alt+l", "a"});
    QVERIFY(QTest::qWaitFor(
        [&] { return windowTitles(program.processId()).contains(u"名前を付けて保存"_qs); }, 10000));
    const QString saved = home.filePath("saved.txt");
    xdotool({"type", "--delay", "10", saved});
    xdotool({"key", "Return"});

    // The error box over the window, from a program still running.
    QVERIFY(QTest::qWaitFor(
        [&] {
            return program.state() != QProcess::Running ||
                   windowTitles(program.processId()) ==
                       QStringList{u"ミルフェア"_qs, u"ミルフェア"_qs};
        },
        10000));
    QCOMPARE(program.state(), QProcess::Running);
    QVERIFY(!QFile::exists(saved));
    QCOMPARE(QDir(home.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

QTEST_MAIN(TestSizeLimitXcb)
#include "test_size_limit_xcb.moc"
