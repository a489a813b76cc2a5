#include "TestSessionManager.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <optional>
#include <sys/resource.h>

// The program itself when it must end without its window's closing questions: told to stop by a
// signal, or left without its display, it keeps every modified pane's text as Save would write it
// in its recovery folder; at the end of a session it asks as the close box does.
class TestProgramEndXcb : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void aStopKeepsWhatSaveWouldWrite_data();
    void aStopKeepsWhatSaveWouldWrite();
    void theEndOfTheSessionAsksAsTheCloseBoxDoes_data();
    void theEndOfTheSessionAsksAsTheCloseBoxDoes();
};

namespace {

// Shift-JIS with bytes no character has (0x80, 0x81 0x7F) and codes another code also stands for
// (0x8790 and 0x81E0, 0xED40 and 0xFA5C), which only the exact bytes bring back.
const QByteArray trickyShiftJis("\x82\xa0\x80\x87\x90\x81\xe0\xed\x40\r\n\x81\x7f\xfa\x5c");

// An X server of the test's own, which the test may take away under the program.
class PrivateDisplay {
public:
    PrivateDisplay() {
        QTemporaryFile numberFile;
        if (!numberFile.open())
            return;
        server_.setProgram(QStringLiteral("sh"));
        server_.setArguments({"-c", "exec Xvfb -displayfd 3 -nolisten tcp 3>\"$0\" 2>/dev/null",
                              numberFile.fileName()});
        server_.start();
        if (!QTest::qWaitFor([&] { return numberFile.size() > 0; }, 10000))
            return;
        const QByteArray number = numberFile.readAll().trimmed();
        if (!number.isEmpty())
            name_ = ":" + QString::fromLatin1(number);
    }
    ~PrivateDisplay() { end(); }
    QString name() const { return name_; }
    void end() {
        server_.kill();
        server_.waitForFinished();
    }

private:
    QProcess server_;
    QString name_;
};

// The editor on a display of its own, in the Shift-JIS locale, with a home of its own.
class RunningEditor {
public:
    RunningEditor(const QTemporaryDir &home, const QString &display, const QString &session = {})
        : display_(display) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home.path());
        environment.insert("XDG_STATE_HOME", home.filePath("state"));
        environment.insert("DISPLAY", display);
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("LC_ALL", "ja_JP.CP932");
        environment.remove("SESSION_MANAGER");
        if (!session.isEmpty())
            environment.insert("SESSION_MANAGER", session);
        program_.setProcessEnvironment(environment);
        program_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    ~RunningEditor() {
        program_.kill();
        program_.waitForFinished();
    }

    bool start() {
        program_.start(QStringLiteral(PROGRAM_PATH), {});
        return program_.waitForStarted() &&
               QTest::qWaitFor([&] { return !(window_ = windows().value(0)).isEmpty(); }, 10000);
    }
    // Files of a few bytes at most, as where every disk is full.
    void limitFileSize(rlim_t bytes) {
        program_.setChildProcessModifier([bytes] {
            const rlimit limit{bytes, bytes};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
    }
    QProcess &process() { return program_; }
    bool isRunning() const { return program_.state() == QProcess::Running; }

    QString xdotool(const QStringList &arguments) const {
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", display_);
        tool.setProcessEnvironment(environment);
        tool.start("xdotool", arguments);
        tool.waitForFinished(10000);
        return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    }
    QStringList windows() const {
        return xdotool({"search", "--onlyvisible", "--pid", QString::number(program_.processId())})
            .split('\n', Qt::SkipEmptyParts);
    }
    QStringList titles() const {
        QStringList titles;
        for (const QString &window : windows())
            titles << xdotool({"getwindowname", window});
        return titles;
    }
    // Nothing gives the focus back after a dialog without a window manager.
    void focusWindow() const { xdotool({"windowfocus", "--sync", window_}); }
    // Waits for a window of that title besides the editor's own and gives it the focus; its id,
    // or nothing where none showed.
    QString focusOther(const QString &title) const {
        QString found;
        const bool shown = QTest::qWaitFor(
            [&] {
                for (const QString &window : windows()) {
                    if (window != window_ && xdotool({"getwindowname", window}) == title)
                        found = window;
                }
                return !found.isEmpty();
            },
            10000);
        if (shown)
            xdotool({"windowfocus", "--sync", found});
        return found;
    }
    // Answers the window of that title with the key; false where it did not show or stayed.
    bool answer(const QString &title, const QString &key) const {
        const QString window = focusOther(title);
        if (window.isEmpty())
            return false;
        xdotool({"key", key});
        return QTest::qWaitFor([&] { return !windows().contains(window); }, 10000);
    }
    bool onlyTheWindowShows() const {
        return QTest::qWaitFor([&] { return windows() == QStringList{window_}; }, 10000);
    }
    void clickIntoPane(double share) const {
        const QStringList size = xdotool({"getwindowgeometry", "--shell", window_}).split('\n');
        const int width = size.filter("WIDTH=").value(0).section('=', 1).toInt();
        const int height = size.filter("HEIGHT=").value(0).section('=', 1).toInt();
        xdotool({"mousemove", "--window", window_, QString::number(int(width * share)),
                 QString::number(height / 2), "click", "1"});
    }
    // Opens the file into the left pane, through its dialog.
    bool openLeft(const QString &path) const {
        focusWindow();
        xdotool({"key", "alt+l", "o"});
        if (focusOther(u"開く"_qs).isEmpty())
            return false;
        xdotool({"type", "--delay", "10", path});
        xdotool({"key", "Return"});
        if (!onlyTheWindowShows())
            return false;
        focusWindow();
        return true;
    }

private:
    QProcess program_;
    QString display_;
    QString window_;
};

// The files in the recovery folder, by name.
QMap<QString, QByteArray> keptFiles(const QTemporaryDir &home) {
    QMap<QString, QByteArray> files;
    const QDir folder(home.filePath("state/dualpad"));
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden)) {
        QFile file(folder.filePath(name));
        // Named after the file or the pane, and the time.
        const QString kept = name.section('~', 0, 0);
        if (file.open(QIODevice::ReadOnly) && !files.contains(kept) &&
            QRegularExpression("^[^~]+~\\d{8}-\\d{6}(-\\d+)?$").match(name).hasMatch())
            files[kept] = file.readAll();
        else
            files[name] = "a file kept twice, or not named after its text and the time";
    }
    return files;
}

bool writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

void TestProgramEndXcb::initTestCase() {
    if (QStandardPaths::findExecutable("xdotool").isEmpty() ||
        QStandardPaths::findExecutable("Xvfb").isEmpty())
        QSKIP("xdotool and Xvfb are needed");
    if (!QDir(qEnvironmentVariable("LOCPATH") + "/ja_JP.CP932").exists() &&
        !QDir("/usr/lib/locale/ja_JP.cp932").exists())
        QSKIP("the locale ja_JP.CP932 is not generated (LOCPATH)");
}

enum class Stop { Terminate, HangUp, Interrupt, DisplayGone, TerminateWithNoRoom };

void TestProgramEndXcb::aStopKeepsWhatSaveWouldWrite_data() {
    QTest::addColumn<Stop>("stop");
    QTest::addColumn<bool>("rightEdited");
    QTest::newRow("SIGTERM") << Stop::Terminate << true;
    QTest::newRow("SIGHUP") << Stop::HangUp << true;
    QTest::newRow("SIGINT") << Stop::Interrupt << true;
    QTest::newRow("the X server gone") << Stop::DisplayGone << true;
    QTest::newRow("SIGTERM, the right pane unmodified") << Stop::Terminate << false;
    // Ending then would lose the left text: the program goes on, as its window does where a Save
    // As fails as it closes.
    QTest::newRow("SIGTERM, no room for the left text") << Stop::TerminateWithNoRoom << true;
}

void TestProgramEndXcb::aStopKeepsWhatSaveWouldWrite() {
    QFETCH(Stop, stop);
    QFETCH(bool, rightEdited);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString tricky = home.filePath("tricky.txt");
    QVERIFY(writeFile(tricky, trickyShiftJis));
    PrivateDisplay display;
    QVERIFY(!display.name().isEmpty());
    RunningEditor editor(home, display.name());
    if (stop == Stop::TerminateWithNoRoom)
        editor.limitFileSize(8);
    QVERIFY(editor.start());

    QVERIFY(editor.openLeft(tricky));
    editor.xdotool({"key", "ctrl+Home"});
    editor.xdotool({"type", "--delay", "10", "x"});
    if (rightEdited) {
        editor.clickIntoPane(0.75);
        editor.xdotool({"type", "--delay", "10", "new"});
    }
    // The keys reach the program before it is stopped: its window has drawn them.
    QTest::qWait(500);

    switch (stop) {
    case Stop::Terminate:
    case Stop::TerminateWithNoRoom:
        ::kill(pid_t(editor.process().processId()), SIGTERM);
        break;
    case Stop::HangUp:
        ::kill(pid_t(editor.process().processId()), SIGHUP);
        break;
    case Stop::Interrupt:
        ::kill(pid_t(editor.process().processId()), SIGINT);
        break;
    case Stop::DisplayGone:
        display.end();
        break;
    }
    QMap<QString, QByteArray> expected;
    if (stop == Stop::TerminateWithNoRoom) {
        QVERIFY(!editor.process().waitForFinished(3000));
        QVERIFY(editor.onlyTheWindowShows());
    } else {
        QVERIFY(editor.process().waitForFinished(20000));
        expected["tricky.txt"] = "x" + trickyShiftJis;
    }
    if (rightEdited)
        expected[u"右"_qs] = "new";
    QCOMPARE(keptFiles(home), expected);
    // The file itself is as it was.
    QFile file(tricky);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), trickyShiftJis);
}

enum class Answer {
    No,
    YesThenCancel,
    YesThenSave,
    YesThenSaveFails,
    NotAllowedToAsk,
    NotAllowedToAskNoRoom,
    NothingModified
};

void TestProgramEndXcb::theEndOfTheSessionAsksAsTheCloseBoxDoes_data() {
    QTest::addColumn<Answer>("answer");
    QTest::newRow("No to both") << Answer::No;
    QTest::newRow("Yes, the Save As cancelled") << Answer::YesThenCancel;
    QTest::newRow("Yes, saved") << Answer::YesThenSave;
    QTest::newRow("Yes, the save failed") << Answer::YesThenSaveFails;
    QTest::newRow("no questions allowed") << Answer::NotAllowedToAsk;
    QTest::newRow("no questions allowed, no room to keep the text")
        << Answer::NotAllowedToAskNoRoom;
    QTest::newRow("nothing modified") << Answer::NothingModified;
}

void TestProgramEndXcb::theEndOfTheSessionAsksAsTheCloseBoxDoes() {
    QFETCH(Answer, answer);
    TestSessionManager manager;
    if (!manager.listen())
        QSKIP(qPrintable("no session manager: " + manager.error()));
    QTemporaryDir home;
    QVERIFY(home.isValid());
    PrivateDisplay display;
    QVERIFY(!display.name().isEmpty());
    RunningEditor editor(home, display.name(), manager.address());
    const bool noRoom = answer == Answer::NotAllowedToAskNoRoom;
    if (noRoom)
        editor.limitFileSize(2);
    QVERIFY(editor.start());
    QVERIFY(QTest::qWaitFor([&] { return manager.hasClient(); }, 10000));
    if (answer != Answer::NothingModified) {
        editor.focusWindow();
        editor.xdotool({"type", "--delay", "10", "left"});
        editor.clickIntoPane(0.75);
        editor.xdotool({"type", "--delay", "10", "right"});
        QTest::qWait(500);
    }

    const bool mayAsk = answer != Answer::NotAllowedToAsk && !noRoom;
    manager.askToSave(mayAsk);
    const QString saved = home.filePath("saved.txt");
    switch (answer) {
    case Answer::No:
        QVERIFY(editor.answer(u"確認"_qs, "n"));
        QVERIFY(editor.answer(u"確認"_qs, "n"));
        break;
    case Answer::YesThenCancel:
        QVERIFY(editor.answer(u"確認"_qs, "y"));
        QVERIFY(editor.answer(u"名前を付けて保存"_qs, "Escape"));
        break;
    case Answer::YesThenSave: {
        QVERIFY(editor.answer(u"確認"_qs, "y"));
        QVERIFY(!editor.focusOther(u"名前を付けて保存"_qs).isEmpty());
        editor.xdotool({"type", "--delay", "10", saved});
        QVERIFY(editor.answer(u"名前を付けて保存"_qs, "Return"));
        QVERIFY(editor.answer(u"確認"_qs, "n"));
        break;
    }
    case Answer::YesThenSaveFails:
        QVERIFY(editor.answer(u"確認"_qs, "y"));
        QVERIFY(!editor.focusOther(u"名前を付けて保存"_qs).isEmpty());
        editor.xdotool({"type", "--delay", "10", home.filePath("missing/saved.txt")});
        QVERIFY(editor.answer(u"名前を付けて保存"_qs, "Return"));
        QVERIFY(editor.answer(u"ミルフェア"_qs, "Return")); // the save's error
        break;
    case Answer::NotAllowedToAsk:
    case Answer::NotAllowedToAskNoRoom:
    case Answer::NothingModified:
        break;
    }
    QVERIFY(QTest::qWaitFor([&] { return manager.savedYourself(); }, 10000));
    const bool asked = mayAsk && answer != Answer::NothingModified;
    QCOMPARE(manager.askedToInteract(), asked);
    const bool cancelled = answer == Answer::YesThenCancel || answer == Answer::YesThenSaveFails;
    QCOMPARE(manager.cancelledShutdown(), cancelled);
    QFile savedFile(saved);
    QCOMPARE(savedFile.open(QIODevice::ReadOnly), answer == Answer::YesThenSave);
    if (answer == Answer::YesThenSave)
        QCOMPARE(savedFile.readAll(), QByteArray("left"));
    QMap<QString, QByteArray> kept;
    if (answer == Answer::NotAllowedToAsk)
        kept = {{u"左"_qs, "left"}, {u"右"_qs, "right"}};
    QCOMPARE(keptFiles(home), kept);
    QVERIFY(editor.onlyTheWindowShows());
    if (cancelled) {
        QVERIFY(editor.isRunning()); // the session goes on, and so does the program
        return;
    }
    // The session ends: the program asks nothing more.
    manager.die();
    if (noRoom) {
        // Kept nowhere, the text is asked about as the close box asks, rather than dropped.
        QVERIFY(!editor.focusOther(u"確認"_qs).isEmpty());
        QVERIFY(editor.isRunning());
        return;
    }
    QVERIFY(editor.process().waitForFinished(10000));
    QCOMPARE(keptFiles(home), kept);
}

QTEST_MAIN(TestProgramEndXcb)
#include "test_program_end_xcb.moc"
