#include "ModalAnswerer.h"
#include "WindowTest.h"

#include <QClipboard>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// The cross-pane commands against the real X clipboard, with another program on its other end.
// The other program runs asynchronously while the event loop spins, because this program has to
// answer its requests for the clipboard's text.
class TestClipboard : public WindowTest {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void whatACrossPaneCommandLeavesAnotherProgramReads_data();
    void whatACrossPaneCommandLeavesAnotherProgramReads();
    void whatAnotherProgramPutsThereIsPastedIntoBoth();
    void anotherProgramsTextEndsAtItsNulAndBreaksItsLines_data();
    void anotherProgramsTextEndsAtItsNulAndBreaksItsLines();
    void theJoinedSaveLeavesTheRightTextForOthers();

private:
    // Runs xclip on the clipboard and returns what it wrote, or "<failed>".
    static QByteArray xclip(const QStringList &arguments, const QByteArray &input = {});
};

void TestClipboard::initTestCase() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs the xcb platform");
    if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
        QSKIP("xclip is not installed");
}

// Taking the clipboard back ends the xclip that served it.
void TestClipboard::cleanup() {
    QGuiApplication::clipboard()->setText(QStringLiteral("end"));
    WindowTest::cleanup();
}

QByteArray TestClipboard::xclip(const QStringList &arguments, const QByteArray &input) {
    QProcess process;
    if (!input.isNull())
        process.setStandardOutputFile(QProcess::nullDevice()); // its server child keeps running
    process.start(QStringLiteral("xclip"),
                  QStringList{"-selection", "clipboard", "-t", "UTF8_STRING"} + arguments);
    if (!process.waitForStarted(5000))
        return "<failed>";
    if (!input.isNull()) {
        process.write(input);
        process.closeWriteChannel();
    }
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 10000) ||
        process.exitCode() != 0)
        return "<failed>";
    return process.readAllStandardOutput();
}

void TestClipboard::whatACrossPaneCommandLeavesAnotherProgramReads_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("fromLeft");
    QTest::newRow("copy left to right") << "LToRCopy" << true;
    QTest::newRow("copy right to left") << "RToLCopy" << false;
    QTest::newRow("move left to right") << "LToRCut" << true;
    QTest::newRow("move right to left") << "RToLCut" << false;
}

void TestClipboard::whatACrossPaneCommandLeavesAnotherProgramReads() {
    QFETCH(QString, item);
    QFETCH(bool, fromLeft);
    EditorFixture editor;
    Pane *from = editor.pane(fromLeft ? "Memo1" : "Memo2");
    Pane *to = editor.pane(fromLeft ? "Memo2" : "Memo1");
    from->setBytes(
        "\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x95\xb6\r\n2\x8d\x73\x96\xda"); // 日本語の文, 2行目
    from->setSelection(0, 8);
    to->setBytes("receiver");

    editor.choose(qPrintable(item));
    const QString sent = QStringLiteral("日本語の文\n2行");
    QCOMPARE(to->toPlainText(), sent + "receiver");
    QCOMPARE(QString::fromUtf8(xclip({"-o"})), sent);
}

void TestClipboard::whatAnotherProgramPutsThereIsPastedIntoBoth() {
    EditorFixture editor;
    Pane *left = editor.pane("Memo1");
    Pane *right = editor.pane("Memo2");
    left->setPlainText("LEFT");
    left->setCursorPosition(2);
    right->setPlainText("RIGHT");
    right->setSelection(0, 5);

    const QString outside = QStringLiteral("外から来た文字\n二行目");
    QCOMPARE(xclip({"-i"}, outside.toUtf8()), QByteArray());
    QVERIFY(QTest::qWaitFor([&outside] { return QGuiApplication::clipboard()->text() == outside; },
                            5000));
    editor.choose("BothPaste");
    QCOMPARE(left->toPlainText(), "LE" + outside + "FT");
    QCOMPARE(right->toPlainText(), outside);
    // The panes save what the other program sent in code page 932 with CR LF line breaks.
    QCOMPARE(right->bytes(), QByteArray("\x8a\x4f\x82\xa9\x82\xe7\x97\x88\x82\xbd\x95\xb6\x8e\x9a"
                                        "\r\n\x93\xf1\x8d\x73\x96\xda"));
    QVERIFY(left->isModified() && right->isModified());
}

void TestClipboard::anotherProgramsTextEndsAtItsNulAndBreaksItsLines_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("intoLeft");
    QTest::newRow("paste into both") << "BothPaste" << true;
    // Nothing is selected on the left, so its copy leaves the other program's text there.
    QTest::newRow("copy left to right") << "LToRCopy" << false;
}

// What shows as a line break is one in the file, and a NUL ends the text, as in a file.
void TestClipboard::anotherProgramsTextEndsAtItsNulAndBreaksItsLines() {
    QFETCH(QString, item);
    QFETCH(bool, intoLeft);
    EditorFixture editor;
    Pane *left = editor.pane("Memo1");
    Pane *right = editor.pane("Memo2");
    const QByteArray outside = QStringLiteral("前\u2028後").toUtf8() + '\0' + "捨て";
    QCOMPARE(xclip({"-i"}, outside), QByteArray());
    QVERIFY(QTest::qWaitFor(
        [] { return QGuiApplication::clipboard()->text().startsWith(QStringLiteral("前")); },
        5000));
    editor.choose(qPrintable(item));
    const QByteArray pasted = "\x91\x4f\r\n\x8c\xe3"; // 前, CR LF, 後
    QCOMPARE(right->bytes(), pasted);
    QCOMPARE(left->bytes(), intoLeft ? pasted : QByteArray());
}

void TestClipboard::theJoinedSaveLeavesTheRightTextForOthers() {
    EditorFixture editor;
    ModalAnswerer answers;
    QTemporaryDir folder;
    editor.pane("Memo1")->setPlainText(QStringLiteral("左\n"));
    editor.pane("Memo2")->setPlainText(QStringLiteral("右の全文"));
    answers.acceptPath(folder.filePath("joined.txt"));
    editor.choose("N19");
    QCOMPARE(answers.unexpectedModals(), 0);
    QCOMPARE(QString::fromUtf8(xclip({"-o"})), QStringLiteral("右の全文"));
}

DUALPAD_TEST_MAIN(TestClipboard)
#include "test_clipboard.moc"
