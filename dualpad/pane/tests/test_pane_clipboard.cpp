#include "Pane.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

namespace {
// Runs xclip while the event loop goes on, since the clipboard's owner must answer it.
QByteArray runXclip(const QStringList &arguments, const QByteArray &input = {},
                    const QString &selection = QStringLiteral("clipboard")) {
    QProcess xclip;
    xclip.start("xclip", QStringList{"-selection", selection} + arguments);
    if (!xclip.waitForStarted(5000))
        return "(xclip did not start)";
    if (!input.isNull()) {
        xclip.write(input);
        xclip.closeWriteChannel();
    }
    QElapsedTimer timer;
    timer.start();
    while (xclip.state() != QProcess::NotRunning && timer.elapsed() < 10000)
        QTest::qWait(10);
    return xclip.readAllStandardOutput();
}
} // namespace

// The system clipboard of a real X server: other programs get the plain text, the exact bytes
// travel in their own format, and text from other programs arrives as plain text.
class TestPaneClipboard : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void otherProgramsReadThePlainTextAndTheBytes();
    void textFromAnotherProgramArrivesAsPlainText();
    void exactBytesOfAnotherProgramGoInOnlyAsItsTextShows_data();
    void exactBytesOfAnotherProgramGoInOnlyAsItsTextShows();
    void thePanesOwnBytesGoInAsTheyAre();
    void theSelectionIsThePrimarySelection();
};

void TestPaneClipboard::initTestCase() {
    if (QStandardPaths::findExecutable("xclip").isEmpty())
        QSKIP("xclip is not installed");
}

void TestPaneClipboard::otherProgramsReadThePlainTextAndTheBytes() {
    const QByteArray bytes = "\x82\xa0\x80\x87\x90\r\nb";
    Pane pane;
    pane.setCodePage(CodePage("CP932"));
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    pane.setBytes(bytes);
    pane.selectAll();
    pane.copy();
    QCOMPARE(QString::fromUtf8(runXclip({"-o"})), u"あ\uFFFD≒\nb"_qs);
    QCOMPARE(runXclip({"-o", "-t", Pane::bytesMimeType()}), bytes);
}

void TestPaneClipboard::textFromAnotherProgramArrivesAsPlainText() {
    runXclip({"-i"}, u"é\u00a0あ\n"_qs.toUtf8());
    Pane pane;
    pane.setCodePage(CodePage("UTF-8"));
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), u"é\u00a0あ\n"_qs);
    pane.paste();
    QCOMPARE(pane.bytes(), QByteArray("\xc3\xa9\xc2\xa0\xe3\x81\x82\r\n"));
}

void TestPaneClipboard::exactBytesOfAnotherProgramGoInOnlyAsItsTextShows_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("saved");
    QTest::newRow("bytes of their own")
        << u"shown"_qs << QByteArray("evil\0tail", 9) << QByteArray("shown");
    QTest::newRow("a NUL in both") << u"a\0b"_qs << QByteArray("a\0b", 3) << QByteArray("a");
    QTest::newRow("what another of these editors offers")
        << u"\uFFFD\n"_qs << QByteArray("\xff\r\n") << QByteArray("\xff\r\n");
}

// Another program offers the editor's own format with its code page beside its plain text.
void TestPaneClipboard::exactBytesOfAnotherProgramGoInOnlyAsItsTextShows() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, saved);
    QProcess owner;
    const auto ended = qScopeGuard([&owner] {
        owner.kill();
        owner.waitForFinished();
    });
    owner.start(FOREIGN_CLIPBOARD_OWNER,
                {"text/plain=" + text.toUtf8().toHex(), Pane::bytesMimeType() + '=' + bytes.toHex(),
                 Pane::codePageMimeType() + '=' + QByteArray("UTF-8").toHex()});
    QVERIFY(owner.waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(owner.canReadLine(), 10000);
    Pane pane;
    pane.setCodePage(CodePage("UTF-8"));
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    QTRY_VERIFY(QGuiApplication::clipboard()->mimeData()->hasFormat(Pane::bytesMimeType()));
    pane.paste();
    QCOMPARE(pane.bytes(), saved);
}

// Between two panes and within one, the clipboard of the X server carries the exact bytes.
void TestPaneClipboard::thePanesOwnBytesGoInAsTheyAre() {
    const QByteArray bytes = "a\x80\x87\x90\r\n\x81\rz";
    Pane source;
    Pane target;
    for (Pane *pane : {&source, &target})
        pane->setCodePage(CodePage("CP932"));
    source.show();
    QVERIFY(QTest::qWaitForWindowExposed(&source));
    source.setBytes(bytes);
    source.selectAll();
    source.copy();
    target.paste();
    QCOMPARE(target.bytes(), bytes);
    source.moveCursor(QTextCursor::End);
    source.paste();
    QCOMPARE(source.bytes(), bytes + bytes);
}

// What a pane selects, other programs read as the primary selection, and the middle button pastes
// it, in another pane or in the same one.
void TestPaneClipboard::theSelectionIsThePrimarySelection() {
    QWidget window;
    Pane left(&window);
    Pane right(&window);
    right.move(0, 120);
    for (Pane *pane : {&left, &right})
        pane->setCodePage(CodePage("UTF-8"));
    left.setPlainText(u"one twö three"_qs);
    right.setPlainText(QStringLiteral("[]"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    left.setSelection(4, 7);
    QCOMPARE(QString::fromUtf8(runXclip({"-o"}, {}, "primary")), u"twö"_qs);
    QTest::mouseClick(right.viewport(), Qt::MiddleButton, {}, right.rectOf(1).center());
    QCOMPARE(right.toPlainText(), u"[twö]"_qs);
    QCOMPARE(left.toPlainText(), u"one twö three"_qs);
    right.setSelection(0, 5);
    QTest::mouseClick(right.viewport(), Qt::MiddleButton, {}, right.rectOf(5).center());
    QCOMPARE(right.toPlainText(), u"[twö][twö]"_qs);
    // What another program selects stays the primary selection while the caret moves by a click
    // or a key, and the middle button pastes it.
    runXclip({"-i"}, "elsewhere", "primary");
    QTRY_VERIFY(!QGuiApplication::clipboard()->ownsSelection());
    QTest::mouseClick(left.viewport(), Qt::LeftButton, {}, left.rectOf(2).center());
    QTest::keyClick(&left, Qt::Key_Right);
    QCOMPARE(QString::fromUtf8(runXclip({"-o"}, {}, "primary")), u"elsewhere"_qs);
    QTest::mouseClick(right.viewport(), Qt::MiddleButton, {}, right.rectOf(0).center());
    QCOMPARE(right.toPlainText(), u"elsewhere[twö][twö]"_qs);
}

QTEST_MAIN(TestPaneClipboard)
#include "test_pane_clipboard.moc"
