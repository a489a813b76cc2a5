#include "CodePageTable.h"
#include "EditorTextFile.h"
#include "Pane.h"
#include "RealText.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QByteArray cp932 = "CP932";
const QByteArray utf8 = "UTF-8";
// Shown in place of bytes that have no character. Typed as a character of its own it saves as EF
// BF BD in UTF-8 and as "?" in code page 932, which lacks it.
const QChar mark(ExactText::replacementMark);

// Reaches the transfer hooks that drag-and-drop goes through.
class TransferPane : public Pane {
public:
    using Pane::createMimeDataFromSelection;
};

// A key as the keyboard gives it, with the text it types.
void pressKey(Pane &pane, int key, Qt::KeyboardModifiers modifiers, const QString &text) {
    // Key and text are independent here: callers pass Key_unknown with the text when just the text
    // matters. sendEvent delivers at once, so the pane has handled the key when this function
    // returns.
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(&pane, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(&pane, &release);
}

// What an input method sends when the user accepts a conversion.
void commitInput(Pane &pane, const QString &text) {
    // The event has no preedit string, so it also ends a composition under way, whether or not the
    // pane takes the text.
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(&pane, &event);
}

// Drags the data over a shown pane and drops it at the point of its viewport.
void drop(Pane &pane, const QMimeData *data, QPoint at) {
    // The events go to the viewport because the point is in its coordinates, in the order a real
    // drag has. They borrow the data without owning it, so the caller keeps it alive until this
    // returns.
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pane.viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pane.viewport(), &move);
    QDropEvent dropped(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pane.viewport(), &dropped);
}

// The pane's text as it shows on the screen, one line a row: a line whose end shows on another
// row than its start is marked as wrapped.
QString shownLines(const Pane &pane) {
    QStringList lines;
    const PaneText &text = pane.text();
    for (qsizetype line = 0; line < text.lineCount(); ++line) {
        // The rows are told apart by the top of the caret rectangle at both ends of the line. A
        // character that breaks the row without ending the pane's line is caught this way, where
        // the line's text alone would not show it. A line of length 0 compares a position with
        // itself and counts as one row.
        const qsizetype start = text.lineStart(line);
        const bool oneRow =
            pane.rectOf(start).top() == pane.rectOf(start + text.lineLength(line)).top();
        lines << text.lineText(line) + (oneRow ? QString() : QStringLiteral("(wrapped)"));
    }
    return lines.join(u'\n');
}

// A byte that is no lead byte stands alone; a lead byte is paired with each trail from 01 to FF,
// valid or not, so that lead 81 alone gives 255 pairs. The result passes through the reading
// rules, as the pane is given what a reader would give it.
QByteArray everyCodeOfCodePage932() {
    const CodePage codePage(cp932);
    QByteArray bytes;
    for (int lead = 0; lead < 256; ++lead) {
        if (!codePage.isLeadByte(lead)) {
            bytes.append(char(lead));
            continue;
        }
        for (int trail = 1; trail < 256; ++trail)
            bytes.append(char(lead)).append(char(trail));
    }
    // The first byte is the 00 that the loop appends for lead 0. With it dropped and the trails
    // starting at 1, no NUL is left, which would end the text early.
    return EditorTextFile::applyReadingRules(bytes.mid(1), codePage);
}

QByteArray everyUnicodeCharacter() {
    QList<char32_t> characters;
    // Starts at 1 because a NUL ends a file's text. Surrogates are left out below, as they are
    // halves of characters and have no valid UTF-8 of their own.
    for (char32_t character = 1; character <= 0x10ffff; ++character) {
        if (!QChar::isSurrogate(character))
            characters.append(character);
    }
    QString text = QString::fromUcs4(characters.constData(), characters.size());
    // Lines of moderate length, as a pane lays out a line whole.
    for (qsizetype at = text.size() - text.size() % 64; at > 0; at -= 64) {
        if (!text[at].isLowSurrogate())
            text.insert(at, u'\n');
    }
    return EditorTextFile::applyReadingRules(text.toUtf8(), CodePage(utf8));
}
} // namespace

// The pane through its real widget: what is loaded is saved byte for byte, through edits,
// the clipboard, drag-and-drop and undo.
class TestPane : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void separatorsFromAFileShowAsBlanks();
    void realFilesComeBackByteForByte_data();
    void realFilesComeBackByteForByte();
    void fixturesComeBackByteForByte_data();
    void fixturesComeBackByteForByte();
    void validCharactersShowTheirGlyph();
    void typedLinesSaveWithCrLf();
    void lineSeparatorKeysBreakTheLineAsEnterDoes_data();
    void lineSeparatorKeysBreakTheLineAsEnterDoes();
    void typedTextIsPlainText_data();
    void typedTextIsPlainText();
    void inputMethodShowsItsCompositionUntilItCommits();
    void insertsBeyondTheMaximumAreRefusedWhole_data();
    void insertsBeyondTheMaximumAreRefusedWhole();
    void textBroughtBackByUndoCountsTowardsTheMaximum();
    void halvesOfAPairJoinedByEditsStayWithinTheMaximum_data();
    void halvesOfAPairJoinedByEditsStayWithinTheMaximum();
    void aSelectionNeverPartsAPair_data();
    void aSelectionNeverPartsAPair();
    void equalBytesLeaveThePaneUntouched();
    void otherBytesReplaceTheText();
    void aLoadedFileTakesNoBytesFromTheOneBefore_data();
    void aLoadedFileTakesNoBytesFromTheOneBefore();
    void copyAndPasteKeepTheBytes();
    void cutAndUndoKeepTheBytes();
    void oneUndoBringsBackTheBytesAnEditReplaced_data();
    void oneUndoBringsBackTheBytesAnEditReplaced();
    void dragAndDropKeepsTheBytes();
    void editedMarkLosesItsBytes();
    void textFromOtherProgramsArrivesAsPlainText_data();
    void textFromOtherProgramsArrivesAsPlainText();
    void bytesOfAnotherCodePageArriveAsText();
    void exactBytesFromOutsideOnlyAsTheirPlainTextShows_data();
    void exactBytesFromOutsideOnlyAsTheirPlainTextShows();
    void textFromOutsideSavesAsItShows_data();
    void textFromOutsideSavesAsItShows();
    void loadedLineSeparatorKeepsItsBytesWithinTheEditor();
};

void TestPane::cleanup() {
    // The clipboard outlives the panes, so without this a row could paste what an earlier one had
    // copied and pass or fail with the order of the tests.
    QGuiApplication::clipboard()->clear();
}

void TestPane::realFilesComeBackByteForByte_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("codePage");
    const auto folder = realTextFolder();
    // A skip in the data function skips the whole test, not a single row.
    if (!folder)
        QSKIP("the real text files are not there (SHARED_TESTDATA)");
    for (const QString &name : folder->entryList(QDir::Files)) {
        // Each file is loaded in both code pages, so also in one it was not written in: bytes that
        // make no sense there must come back as well.
        for (const QByteArray &codePage : {cp932, utf8})
            QTest::addRow("%s in %s", qPrintable(name), codePage.constData())
                << folder->filePath(name) << codePage;
    }
}

// The reference is what the reader returned, not the file on disk, so a change made by the reading
// rules does not count as a loss in the pane.
void TestPane::realFilesComeBackByteForByte() {
    QFETCH(QString, file);
    QFETCH(QByteArray, codePage);
    const auto loaded = EditorTextFile::read(file, CodePage(codePage));
    QCOMPARE(loaded.failure, QString());
    Pane pane;
    pane.setCodePage(CodePage(codePage));
    pane.setBytes(loaded.bytes);
    // Declared before the file that is opened in it, so it is destroyed after that file has closed
    // and can then remove the folder.
    const QTemporaryDir directory;
    const QString saved = directory.filePath("saved.txt");
    QCOMPARE(EditorTextFile::write(saved, pane.bytes()), QString());
    QFile written(saved);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(written.readAll() == loaded.bytes);
}

void TestPane::fixturesComeBackByteForByte_data() {
    QTest::addColumn<QByteArray>("codePage");
    QTest::addColumn<QByteArray>("bytes");
    // The literals become byte arrays up to their first NUL, so a row with a NUL in it would need
    // an explicit length.
    const auto row = [](const char *name, const QByteArray &codePage, const QByteArray &bytes) {
        QTest::newRow(name) << codePage << bytes;
    };
    row("lines", cp932, "a\r\n\x82\xa0\r\n\r\nb");
    row("stray 0x80", cp932, "a\x80z");
    // The lead byte takes the first CR with it as one broken character; the second CR and the LF
    // are the line break. Reading 0D 0D 0A in any other way would move the break.
    row("lead byte before CR", cp932, "a\x81\r\r\nb");
    row("lead byte before LF", cp932, "\x81\n");
    row("truncated character at the end", cp932, "\x82\xa0\x82");
    // Two characters with two codes each: 87 90 and 81 E0 are both ≒, ED 40 and FA 5C are both 纊.
    // Encoding from the character alone gives one code for each pair, so the other comes back only
    // if its bytes were kept.
    row("NEC and IBM duplicates", cp932, "\x87\x90\x81\xe0\xed\x40\xfa\x5c");
    row("control bytes", cp932, "\x1a\x1c\x7f\t\x0c");
    row("every code of 932", cp932, everyCodeOfCodePage932());
    // QTextDocument's plain text turns U+00A0 into an ordinary space, so bytes made from that text
    // would have 20 here in place of C2 A0.
    row("no-break space", utf8, "a\xc2\xa0z");
    row("line and paragraph separators", utf8, "a\xe2\x80\xa8z\xe2\x80\xa9");
    // U+FDD0, U+FDD1 and U+FFFC, which Qt's text documents use themselves to mark the start and
    // end of a frame and an embedded object. In a file they are plain characters.
    row("document marks", utf8, "\xef\xb7\x90\xef\xb7\x91\xef\xbf\xbc");
    // The literal is split before the "a" because a hex escape takes every hex digit after it:
    // \xbfa would be one escape. The same holds for the other split literals below.
    row("byte-order mark", utf8,
        "\xef\xbb\xbf"
        "a");
    // An overlong form (C0 AF), an encoded surrogate (ED A0 80), a byte that UTF-8 does not use
    // (FF) and a three-byte character cut short (E3 81).
    row("broken UTF-8", utf8, "\xc0\xaf\xed\xa0\x80\xff\xe3\x81");
    row("every Unicode character", utf8, everyUnicodeCharacter());
}

void TestPane::fixturesComeBackByteForByte() {
    QFETCH(QByteArray, codePage);
    QFETCH(QByteArray, bytes);
    Pane pane;
    pane.setCodePage(CodePage(codePage));
    // True means that the text was replaced; bytes equal to those already in the pane would give
    // false.
    QVERIFY(pane.setBytes(bytes));
    QVERIFY(pane.bytes() == bytes);
}

// A duplicate code shows its usual character although its own bytes are kept behind it; the mark
// is for bytes without a character.
void TestPane::validCharactersShowTheirGlyph() {
    Pane pane;
    pane.setCodePage(CodePage(cp932));
    // Character by character: 82 A0 is あ, 80 depends on the platform, 87 90 is ≒, ED 40 is 纊, CR
    // LF is one line break, and 81 0D is one mark for two bytes.
    pane.setBytes("\x82\xa0\x80\x87\x90\xed\x40\r\n\x81\r");
#ifdef Q_OS_WIN
    const QString byte80 = QStringLiteral("\u0080"); // Windows' code page 932 has it as U+0080
#else
    const QString byte80 = mark;
#endif
    QCOMPARE(pane.toPlainText(), QString(u"あ"_qs + byte80 + u"≒纊\n"_qs + mark));
}

void TestPane::typedLinesSaveWithCrLf() {
    Pane pane;
    pane.setCodePage(CodePage(cp932));
    pane.show();
    QTest::keyClicks(&pane, "a");
    QTest::keyClick(&pane, Qt::Key_Return);
    QTest::keyClicks(&pane, "b");
    QCOMPARE(pane.bytes(), QByteArray("a\r\nb"));
    // A break at the very end is saved too, although the line after it is empty.
    QTest::keyClick(&pane, Qt::Key_Return);
    QCOMPARE(pane.bytes(), QByteArray("a\r\nb\r\n"));
    pane.clear();
    QCOMPARE(pane.bytes(), QByteArray());
}

void TestPane::lineSeparatorKeysBreakTheLineAsEnterDoes_data() {
    QTest::addColumn<QByteArray>("codePage");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    for (const QByteArray &codePage : {cp932, utf8}) {
        // This row does not come from the platform's bindings, so the test has rows even where the
        // platform lists none.
        QTest::addRow("Shift+Enter of the keypad in %s", codePage.constData())
            << codePage << int(Qt::Key_Enter) << (Qt::ShiftModifier | Qt::KeypadModifier);
        // Every key the text control itself maps to a line separator on this platform.
        for (const QKeySequence &sequence :
             QKeySequence::keyBindings(QKeySequence::InsertLineSeparator)) {
            const QKeyCombination combination = sequence[0];
            QTest::addRow("%s in %s", qPrintable(sequence.toString()), codePage.constData())
                << codePage << int(combination.key()) << combination.keyboardModifiers();
        }
    }
}

// The pane's only line break is the one Enter makes, which the file holds as CR LF.
void TestPane::lineSeparatorKeysBreakTheLineAsEnterDoes() {
    QFETCH(QByteArray, codePage);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    Pane pane;
    pane.setCodePage(CodePage(codePage));
    pane.show();
    QTest::keyClicks(&pane, "a");
    // The key carries "\r" as its text, so a pane that merely inserted the text of an unhandled
    // key would be tested as well.
    pressKey(pane, key, modifiers, QStringLiteral("\r"));
    QTest::keyClicks(&pane, "b");
    QCOMPARE(pane.bytes(), QByteArray("a\r\nb"));
    // The bytes alone do not tell how the pane holds the break: a separator character inside one
    // line could be saved as CR LF too, but would leave the count at 1.
    QCOMPARE(pane.lineCount(), 2);
}

// Anchor and position count characters of the pane, not bytes: in 87 90 87 90, from 1 to 2 is the
// second ≒. Where the anchor is the larger, the selection was made backwards.
void TestPane::typedTextIsPlainText_data() {
    QTest::addColumn<QByteArray>("codePage");
    QTest::addColumn<QByteArray>("loaded");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("byInputMethod");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("saved");
    const QString nearlyEqual = QStringLiteral("≒");
    const QString markText(mark);
    for (bool byInputMethod : {false, true}) {
        const char *way = byInputMethod ? "committed" : "typed";
        // The stray FF shows as the same mark that is then typed. If the typed one took over its
        // neighbour's bytes, the file would end up as FF FF instead of FF 3F.
        QTest::addRow("mark %s after a stray byte", way)
            << cp932 << QByteArray("\xff") << 1 << 1 << byInputMethod << markText
            << QByteArray("\xff?");
        QTest::addRow("mark %s after broken UTF-8", way)
            << utf8 << QByteArray("\xff") << 1 << 1 << byInputMethod << markText
            << QByteArray("\xff\xef\xbf\xbd");
        // The typed ≒ gets 81 E0, the code that encoding gives, while the loaded one beside it
        // keeps 87 90.
        QTest::addRow("character %s after its duplicate code", way)
            << cp932 << QByteArray("\x87\x90") << 1 << 1 << byInputMethod << nearlyEqual
            << QByteArray("\x87\x90\x81\xe0");
        QTest::addRow("character %s before its duplicate code", way)
            << cp932 << QByteArray("\x87\x90") << 0 << 0 << byInputMethod << nearlyEqual
            << QByteArray("\x81\xe0\x87\x90");
        QTest::addRow("character %s over a selected duplicate code", way)
            << cp932 << QByteArray("\x87\x90\x87\x90") << 1 << 2 << byInputMethod << nearlyEqual
            << QByteArray("\x87\x90\x81\xe0");
        QTest::addRow("character %s over a selection after a duplicate code", way)
            << cp932
            << QByteArray("\x87\x90"
                          "a")
            << 2 << 1 << byInputMethod << nearlyEqual << QByteArray("\x87\x90\x81\xe0");
    }
}

// Only loaded characters keep exact bytes; typed ones never take them from their neighbour.
void TestPane::typedTextIsPlainText() {
    QFETCH(QByteArray, codePage);
    QFETCH(QByteArray, loaded);
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(bool, byInputMethod);
    QFETCH(QString, typed);
    QFETCH(QByteArray, saved);
    Pane pane;
    pane.setCodePage(CodePage(codePage));
    pane.show();
    pane.setBytes(loaded);
    pane.setSelection(anchor, position);
    if (byInputMethod)
        commitInput(pane, typed);
    else
        pressKey(pane, Qt::Key_unknown, Qt::NoModifier, typed);
    QCOMPARE(pane.bytes(), saved);
    // One undo must be enough, also where the typed text replaced a selection.
    pane.undo();
    QCOMPARE(pane.bytes(), loaded);
}

void TestPane::inputMethodShowsItsCompositionUntilItCommits() {
    Pane pane;
    pane.setCodePage(CodePage(cp932));
    // Room for the "a" and one double-byte character: 仮名 would make 1 + 4 = 5 bytes, 仮 makes
    // exactly 3. The composition かな would not fit either but is shown, as it is not yet part of
    // the text.
    pane.setMaximumBytes(3);
    pane.show();
    pane.setBytes("a");
    pane.moveCursor(QTextCursor::End);
    QVERIFY(QTest::qWaitForWindowActive(&pane));
    // Without the focus no caret blinks to tell the pictures apart.
    pane.clearFocus();
    const auto composition = [&pane] { return pane.preeditText(); };
    const auto shown = [&pane] {
        QCoreApplication::processEvents();
        return pane.viewport()->grab().toImage();
    };
    // The picture is compared twice: it must differ while the composition shows and be the same
    // again, pixel for pixel, after the refused commit.
    const QImage before = shown();
    QInputMethodEvent composing(QStringLiteral("かな"), {});
    QApplication::sendEvent(&pane, &composing);
    QCOMPARE(composition(), QStringLiteral("かな"));
    QVERIFY(shown() != before);
    QCOMPARE(pane.bytes(), QByteArray("a"));
    // Two characters do not fit: the commit is refused and the composition ends.
    commitInput(pane, QStringLiteral("仮名"));
    QCOMPARE(composition(), QString());
    QCOMPARE(shown(), before);
    QCOMPARE(pane.bytes(), QByteArray("a"));
    // The refused commit ended the first composition, so a new one is started to see that an
    // accepted commit ends it as well.
    QApplication::sendEvent(&pane, &composing);
    commitInput(pane, QStringLiteral("仮"));
    QCOMPARE(composition(), QString());
    QCOMPARE(pane.bytes(), QByteArray("a\x89\xbc"));
}

// Each row loads up to 8 bytes, selects from anchor to position and inserts in the way that "how"
// names. As empty bytes stand for a refusal, no row can expect a pane left empty.
void TestPane::insertsBeyondTheMaximumAreRefusedWhole_data() {
    QTest::addColumn<QByteArray>("loaded");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<QByteArray>("saved"); // empty: refused
    const auto row = [](const char *name, const QByteArray &loaded, int anchor, int position,
                        const char *how, const QString &inserted, const QByteArray &saved) {
        QTest::newRow(name) << loaded << anchor << position << QString::fromLatin1(how) << inserted
                            << saved;
    };
    // The maximum is 8 bytes of the file.
    row("paste to the maximum", "abcde", 5, 5, "paste", "fgh", "abcdefgh");
    row("paste past it", "abcde", 5, 5, "paste", "fghi", {});
    row("paste of a double-byte character past it", "abcdefg", 7, 7, "paste", u"あ"_qs, {});
    // A line break is counted as the CR LF it is saved as, so one "\n" or lone "\r" takes 2 bytes:
    // 7 + 2 = 9 is refused.
    row("paste of a line break past it", "abcdefg", 7, 7, "paste", "\n", {});
    row("paste of a lone CR past it", "abcdefg", 7, 7, "paste", "\r", {});
    // CR LF is one break, not two: 6 + 2 = 8 just fits.
    row("paste of CR LF to the maximum", "abcdef", 6, 6, "paste", "\r\n", "abcdef\r\n");
    row("paste over a selection of the same size", "abcdefgh", 1, 3, "paste", "xy", "axydefgh");
    // What the selection frees is counted first: 8 - 2 + 3 = 9 is still too much, while the two
    // bytes of the row above give 8.
    row("paste over a selection that frees too little", "abcdefgh", 1, 3, "paste", "xyz", {});
    // fromLatin1 carries each byte as one character of the string, and the "pane bytes" branch of
    // the test turns them back with toLatin1. Here 7 + 3 = 10 bytes.
    row("paste of exact bytes past it", "abcdefg", 7, 7, "pane bytes",
        QString::fromLatin1("\x80\x87\x90"), {});
    row("paste of exact bytes to the maximum", "abcde", 5, 5, "pane bytes",
        QString::fromLatin1("\x80\x87\x90"), "abcde\x80\x87\x90");
    row("key to the maximum", "abcdefg", 7, 7, "key", "h", "abcdefgh");
    row("key past it", "abcdefgh", 8, 8, "key", "i", {});
    row("key of a double-byte character past it", "abcdefg", 7, 7, "key", u"あ"_qs, {});
    row("key over the selection", "abcdefgh", 0, 8, "key", "i", "i");
    row("Enter past it", "abcdefg", 7, 7, "key", "\r", {});
    row("Shift+Enter past it", "abcdefg", 7, 7, "shifted key", "\r", {});
    // A full pane must still take keys that remove text.
    row("Backspace in a full pane", "abcdefgh", 8, 8, "key", "\b", "abcdefg");
    row("input method to the maximum", "abcdef", 6, 6, "input method", u"あ"_qs, "abcdef\x82\xa0");
    row("input method past it", "abcdefg", 7, 7, "input method", u"あ"_qs, {});
    row("drop to the maximum", "abcde", 5, 5, "drop", "fgh", "abcdefgh");
    row("drop past it", "abcde", 5, 5, "drop", "fghi", {});
}

// The pane holds no more than its maximum, whatever inserts the text, measured in bytes of the
// file; what would take it past that is refused as a whole, and the pane stays as it was.
void TestPane::insertsBeyondTheMaximumAreRefusedWhole() {
    QFETCH(QByteArray, loaded);
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(QString, how);
    QFETCH(QString, inserted);
    QFETCH(QByteArray, saved);
    Pane pane;
    pane.setCodePage(CodePage(cp932));
    pane.setMaximumBytes(8);
    pane.show();
    pane.setBytes(loaded);
    pane.setSelection(anchor, position);
    if (how == u"paste") {
        QGuiApplication::clipboard()->setText(inserted);
        pane.paste();
    } else if (how == u"pane bytes") {
        // Copying from a second pane with the same code page puts exact bytes on the clipboard,
        // which setText cannot do.
        Pane source;
        source.setCodePage(CodePage(cp932));
        source.setBytes(inserted.toLatin1());
        source.selectAll();
        source.copy();
        pane.paste();
    } else if (how == u"input method") {
        commitInput(pane, inserted);
    } else if (how == u"drop") {
        // A move from elsewhere: the source removes its text only where the drop is accepted.
        QMimeData data;
        data.setText(inserted);
        // The point is taken from the caret's place at the position, so the drop lands where the
        // other ways insert.
        const QPoint at = pane.rectOf(position).center();
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, {});
        QApplication::sendEvent(pane.viewport(), &enter);
        QDropEvent dropped(at, actions, &data, Qt::LeftButton, {});
        QApplication::sendEvent(pane.viewport(), &dropped);
        // Acceptance is checked as well as the text: a refused drop reported as accepted would
        // make the source delete what the pane did not take.
        QCOMPARE(dropped.isAccepted(), !saved.isEmpty());
    } else {
        // Enter and Backspace need their real key codes; other text goes with Key_unknown. A "how"
        // that no branch above names ends up here and is sent as a key.
        const QMap<QString, Qt::Key> keys{{"\r", Qt::Key_Return}, {"\b", Qt::Key_Backspace}};
        pressKey(pane, keys.value(inserted, Qt::Key_unknown),
                 how == u"shifted key" ? Qt::ShiftModifier : Qt::NoModifier, inserted);
    }
    if (saved.isEmpty()) {
        QCOMPARE(pane.bytes(), loaded);
        // A refused insert must leave no trace: an unmodified pane stays so, and no empty step is
        // left for undo.
        QVERIFY(!pane.isModified());
        QVERIFY(!pane.isUndoAvailable());
    } else {
        QCOMPARE(pane.bytes(), saved);
    }
}

// What an undo brings back counts like any other text.
void TestPane::textBroughtBackByUndoCountsTowardsTheMaximum() {
    Pane pane;
    pane.setCodePage(CodePage(cp932));
    pane.setMaximumBytes(8);
    pane.show();
    pane.setBytes("abcdefgh");
    pane.selectAll();
    // The "x" replaces all 8 bytes and leaves 1, and the undo takes the pane back to 8. A count
    // that missed the undo would still see room for 7 more, and the paste, key and commit below
    // would get in.
    QTest::keyClicks(&pane, "x");
    pane.undo();
    QCOMPARE(pane.bytes(), QByteArray("abcdefgh"));
    QGuiApplication::clipboard()->setText(QStringLiteral("1"));
    pane.paste();
    QTest::keyClicks(&pane, "i");
    commitInput(pane, QStringLiteral("j"));
    QCOMPARE(pane.bytes(), QByteArray("abcdefgh"));
    pane.moveCursor(QTextCursor::End);
    // Backspace frees one byte. The two keys are separate inserts, so "x" fills it and "y" alone
    // is refused.
    QTest::keyClick(&pane, Qt::Key_Backspace);
    QTest::keyClicks(&pane, "xy");
    QCOMPARE(pane.bytes(), QByteArray("abcdefgx"));
}

void TestPane::halvesOfAPairJoinedByEditsStayWithinTheMaximum_data() {
    QTest::addColumn<QString>("halves"); // committed one at a time; '<' moves the caret back
    QTest::newRow("high then low") << u"\xd83d\xde00\xd83d\xde00"_qs;
    QTest::newRow("low, then high before it") << u"\xde00<\xd83d"_qs;
}

// Two halves of a surrogate pair put in one at a time (by an input method or a reader) are one
// character once they meet, of other bytes than the two halves alone: in UTF-8 four, not two.
void TestPane::halvesOfAPairJoinedByEditsStayWithinTheMaximum() {
    QFETCH(QString, halves);
    Pane pane;
    pane.setCodePage(CodePage(utf8));
    pane.setMaximumBytes(8);
    pane.show();
    pane.setBytes("abcdef");
    pane.moveCursor(QTextCursor::End);
    for (const QChar half : halves) {
        if (half == u'<')
            pane.setCursorPosition(pane.cursorPosition() - 1);
        else
            commitInput(pane, QString(half));
    }
    QVERIFY2(pane.bytes().size() <= 8, pane.bytes().toHex(' '));
}

void TestPane::aSelectionNeverPartsAPair_data() {
    QTest::addColumn<QByteArray>("codePage");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("932") << cp932 << QByteArray("\r\n?\r\nx"); // a character the code page lacks
    QTest::newRow("UTF-8") << utf8 << QByteArray("\r\n\xf0\x9f\x98\x80\r\nx");
}

// A selection asked to end between the halves of a character ends before it, so that cutting and
// pasting it back gives the same bytes.
void TestPane::aSelectionNeverPartsAPair() {
    QFETCH(QByteArray, codePage);
    QFETCH(QByteArray, bytes);
    Pane pane;
    pane.setCodePage(CodePage(codePage));
    // In the text below the pair fills 1 to 3, so position 2 is between its halves. As 2 moves
    // back to 1, {1, 2} selects nothing, and its paste relies on the clipboard that cleanup() left
    // empty: it has to come before the pairs that cut text to it.
    for (const auto &[anchor, position] : {std::pair{1, 2}, std::pair{2, 4}, std::pair{4, 2}}) {
        pane.setPlainText(u"\n\U0001F600\nx"_qs);
        const QByteArray before = pane.bytes();
        QCOMPARE(before, bytes);
        pane.setSelection(anchor, position);
        QVERIFY(pane.selectionStart() != 2 && pane.selectionEnd() != 2);
        pane.cut();
        pane.paste();
        QCOMPARE(pane.bytes(), before);
    }
}

void TestPane::equalBytesLeaveThePaneUntouched() {
    Pane pane;
    pane.setCodePage(CodePage(cp932));
    pane.show();
    pane.setBytes("abc\x80\r\nd");
    pane.moveCursor(QTextCursor::End);
    QTest::keyClicks(&pane, "e");
    // The anchor is after the caret, so that a pane that set its selection anew from start to end
    // would be noticed.
    pane.setSelection(5, 2);
    // The bytes are compared with what the pane holds now, the typed "e" included, not with what
    // was loaded last. Equal bytes give false and keep the selection, the undo steps and the
    // modified state.
    QVERIFY(!pane.setBytes("abc\x80\r\nde"));
    QCOMPARE(pane.anchorPosition(), 5);
    QCOMPARE(pane.cursorPosition(), 2);
    QVERIFY(pane.isUndoAvailable());
    QVERIFY(pane.isModified());
}

void TestPane::otherBytesReplaceTheText() {
    Pane pane;
    pane.setCodePage(CodePage(cp932));
    pane.show();
    QTest::keyClicks(&pane, "typed");
    QVERIFY(pane.setBytes("new\x80\r\ntext"));
    QCOMPARE(pane.cursorPosition(), 0);
    QVERIFY(!pane.hasSelection());
    QVERIFY(!pane.isUndoAvailable());
    QVERIFY(!pane.isModified());
    QCOMPARE(pane.bytes(), QByteArray("new\x80\r\ntext"));

    // Loading drops the undo steps, as checked above, but must not switch undo on again for a pane
    // that has it off.
    pane.setUndoRedoEnabled(false);
    QVERIFY(pane.setBytes("\x80"));
    QVERIFY(!pane.isUndoRedoEnabled());
}

void TestPane::aLoadedFileTakesNoBytesFromTheOneBefore_data() {
    QTest::addColumn<QByteArray>("codePage");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QByteArray>("loaded");
    // ED 40 and FA 5C are the same character, 纊, so bytes carried over from the old file would
    // still match the first character of the new one, and FA 5C would be saved as ED 40.
    QTest::newRow("caret before a duplicate code")
        << cp932 << QByteArray("\xed\x40 first file") << 0 << QByteArray("\xfa\x5c second file");
    QTest::newRow("caret after a duplicate code")
        << cp932 << QByteArray("x\xed\x40") << 2 << QByteArray("\xfa\x5c");
    // The old FF shows as a mark, and the new file holds that mark as a real character. With the
    // old bytes carried over, its EF BF BD would be saved as FF.
    QTest::newRow("caret after a mark for broken UTF-8")
        << utf8 << QByteArray("\xff") << 1 << QByteArray("a\xef\xbf\xbd");
}

// The text control gives a whole new text the character format at the caret, which may hold the
// exact bytes of a character of the file before.
void TestPane::aLoadedFileTakesNoBytesFromTheOneBefore() {
    QFETCH(QByteArray, codePage);
    QFETCH(QByteArray, before);
    QFETCH(int, caret);
    QFETCH(QByteArray, loaded);
    Pane pane;
    pane.setCodePage(CodePage(codePage));
    pane.setBytes(before);
    pane.setSelection(caret, caret);
    QVERIFY(pane.setBytes(loaded));
    QCOMPARE(pane.bytes(), loaded);
}

void TestPane::copyAndPasteKeepTheBytes() {
    const QByteArray bytes = "a\x80\x87\x90\r\n\x81\r\xc2\xa0z";
    Pane source;
    source.setCodePage(CodePage(cp932));
    source.setBytes(bytes);
    Pane target;
    target.setCodePage(CodePage(cp932));
    target.setBytes("[]");

    source.selectAll();
    source.copy();
    // Other programs get the text as it shows, marks included; the exact bytes travel beside it.
    QCOMPARE(QGuiApplication::clipboard()->text(), source.toPlainText());
    target.moveCursor(QTextCursor::Start);
    // Start and then Right puts the caret between the brackets, so the result shows that nothing
    // around the paste has changed.
    target.moveCursor(QTextCursor::Right);
    target.paste();
    QCOMPARE(target.bytes(), "[" + bytes + "]");
    QVERIFY(target.isModified());

    source.setSelection(1, 5); // 0x80, the duplicate, the line break and the lead byte with its CR
    source.copy();
    target.selectAll();
    target.paste();
    QCOMPARE(target.bytes(), QByteArray("\x80\x87\x90\r\n\x81\r"));
}

void TestPane::cutAndUndoKeepTheBytes() {
    const QByteArray bytes = "x\x80\x87\x90y";
    Pane pane;
    pane.setCodePage(CodePage(cp932));
    pane.setBytes(bytes);
    pane.setSelection(1, 3);
    pane.cut();
    QCOMPARE(pane.bytes(), QByteArray("xy"));
    pane.undo();
    QCOMPARE(pane.bytes(), bytes);
    // The undo restored the text but left the clipboard alone, so the cut characters can be pasted
    // once more with their bytes.
    pane.moveCursor(QTextCursor::End);
    pane.paste();
    QCOMPARE(pane.bytes(), bytes + "\x80\x87\x90");
}

void TestPane::oneUndoBringsBackTheBytesAnEditReplaced_data() {
    QTest::addColumn<QString>("edit");
    // Each name is also what the test below compares with to pick the edit; a name it does not
    // know would run as Delete.
    for (const char *edit :
         {"Enter", "Shift+Enter", "typed", "committed", "pasted", "Backspace", "Delete"})
        QTest::newRow(edit) << QString::fromLatin1(edit);
}

// The text control replaces a selection over several lines in more than one step of its own;
// an undo of the user's edit brings back the text together with its bytes.
void TestPane::oneUndoBringsBackTheBytesAnEditReplaced() {
    QFETCH(QString, edit);
    // A duplicate code and a stray byte, each on a line of its own: both bytes would be lost if an
    // undo brought back the characters alone.
    const QByteArray loaded = "\xed\x40\r\n\x80\r\n";
    Pane pane;
    pane.setCodePage(CodePage(cp932));
    pane.show();
    pane.setBytes(loaded);
    QGuiApplication::clipboard()->setText(QStringLiteral("x"));
    pane.selectAll();
    if (edit == "Enter")
        QTest::keyClick(&pane, Qt::Key_Return);
    else if (edit == "Shift+Enter")
        QTest::keyClick(&pane, Qt::Key_Return, Qt::ShiftModifier);
    else if (edit == "typed")
        QTest::keyClicks(&pane, "a");
    else if (edit == "committed")
        commitInput(pane, QStringLiteral("あ"));
    else if (edit == "pasted")
        pane.paste();
    else if (edit == "Backspace")
        QTest::keyClick(&pane, Qt::Key_Backspace);
    else
        QTest::keyClick(&pane, Qt::Key_Delete);
    // Without this check an edit that did nothing would pass, as there would be nothing to bring
    // back.
    QVERIFY(pane.bytes() != loaded);
    pane.undo();
    QCOMPARE(pane.bytes(), loaded);
    // The pane still counts as modified after the undo, although its bytes are the loaded ones
    // again.
    QVERIFY(pane.isModified());
}

void TestPane::dragAndDropKeepsTheBytes() {
    TransferPane source;
    source.setCodePage(CodePage(cp932));
    source.setBytes("\x80\xed\x40");
    source.selectAll();
    // The caller owns the data made here, so it is held until the drop is over.
    const std::unique_ptr<QMimeData> dragged(source.createMimeDataFromSelection());
    Pane target;
    target.setCodePage(CodePage(cp932));
    target.resize(200, 100);
    target.show();
    QVERIFY(QTest::qWaitForWindowExposed(&target));
    drop(target, dragged.get(), QPoint(5, 5));
    QCOMPARE(target.bytes(), QByteArray("\x80\xed\x40"));
}

// A character keeps its bytes only while it is the one they were recorded for.
void TestPane::editedMarkLosesItsBytes() {
    Pane pane;
    pane.setCodePage(CodePage(cp932));
    pane.show();
    pane.setBytes("a\x80\x87\x90");
    pane.moveCursor(QTextCursor::End);
    QTest::keyClicks(&pane, "q");
    QCOMPARE(pane.bytes(), QByteArray("a\x80\x87\x90q"));
    // From 1 to 2 is the stray 80. The "z" in its place is saved as a plain z, and 87 90 next to
    // it is untouched.
    pane.setSelection(1, 2);
    QTest::keyClicks(&pane, "z");
    QCOMPARE(pane.bytes(), QByteArray("az\x87\x90q"));
}

void TestPane::textFromOtherProgramsArrivesAsPlainText_data() {
    QTest::addColumn<QByteArray>("codePage");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    // Code page 932 has neither é nor 😀, so each becomes one "?", the pair of surrogates too. Both
    // the CR LF and the lone CR are saved as CR LF.
    QTest::newRow("932") << cp932 << u"あé😀\r\nb\rc"_qs << QByteArray("\x82\xa0??\r\nb\r\nc");
    // A paragraph separator from outside becomes a line break, while one loaded from a file keeps
    // its bytes. The no-break space stays what it is.
    QTest::newRow("UTF-8") << utf8 << u"é\u00a0\u2029x"_qs << QByteArray("\xc3\xa9\xc2\xa0\r\nx");
}

void TestPane::textFromOtherProgramsArrivesAsPlainText() {
    QFETCH(QByteArray, codePage);
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    Pane pane;
    pane.setCodePage(CodePage(codePage));
    QGuiApplication::clipboard()->setText(text);
    pane.paste();
    QCOMPARE(pane.bytes(), bytes);
    // Each line break saved is one the pane shows.
    QCOMPARE(pane.lineCount(), bytes.count("\r\n") + 1);
}

void TestPane::bytesOfAnotherCodePageArriveAsText() {
    Pane source;
    source.setCodePage(CodePage(utf8));
    source.setBytes("\xe3\x81\x82\xff");
    source.selectAll();
    source.copy();
    Pane target;
    target.setCodePage(CodePage(cp932));
    target.paste();
    // あ is encoded anew as 82 A0, since E3 81 82 would be other characters in code page 932. The
    // FF arrives as the mark it showed as, which becomes "?".
    QCOMPARE(target.bytes(), QByteArray("\x82\xa0?"));
}

void TestPane::exactBytesFromOutsideOnlyAsTheirPlainTextShows_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("saved");
    struct Case {
        const char *name;
        QString text;
        QByteArray bytes;
        QByteArray saved;
    };
    const Case cases[] = {
        {"bytes of their own", u"shown"_qs, QByteArray("evil\0tail", 9), "<shown>"},
        {"a NUL in both", u"a\0b"_qs, QByteArray("a\0b", 3), "<a>"},
        {"a lone line feed in both", u"a\nb"_qs, "a\nb", "<a\r\nb>"},
        {"no plain text", QString(), "bytes", "<>"},
        // What another of these editors offers: a duplicate code, which its character alone
        // would not give back.
        {"the bytes of what the text shows", u"\u2252\n"_qs, "\x87\x90\r\n", "<\x87\x90\r\n>"},
    };
    for (const char *how : {"paste", "drop"}) {
        for (const Case &c : cases)
            QTest::addRow("%s: %s", how, c.name)
                << QString::fromLatin1(how) << c.text << c.bytes << c.saved;
    }
}

// Any program can offer the editor's own format beside its plain text: its bytes go in only
// where they are what that text shows and what a file could hold; else the plain text does, by
// the rules for text from another program.
void TestPane::exactBytesFromOutsideOnlyAsTheirPlainTextShows() {
    QFETCH(QString, how);
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, saved);
    Pane pane;
    pane.setCodePage(CodePage(cp932));
    pane.resize(200, 100);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    pane.setBytes("<>");
    pane.setCursorPosition(1);
    auto *foreign = new QMimeData;
    if (!text.isNull())
        foreign->setText(text);
    foreign->setData(Pane::bytesMimeType(), bytes);
    foreign->setData(Pane::codePageMimeType(), cp932);
    if (how == u"paste") {
        QGuiApplication::clipboard()->setMimeData(foreign);
        pane.paste();
    } else {
        const std::unique_ptr<QMimeData> dragged(foreign);
        drop(pane, dragged.get(), pane.cursorRect().center());
    }
    QCOMPARE(pane.bytes(), saved);
}

void TestPane::textFromOutsideSavesAsItShows_data() {
    QTest::addColumn<QByteArray>("codePage");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QByteArray>("saved");
    QTest::addColumn<QString>("readBack");
    struct Case {
        const char *name;
        // A text with a NUL is built with its length given, because fromUtf16 would otherwise stop
        // at the NUL and the case would test nothing.
        QString inserted;
        QString shown;
        QByteArray saved932;
        QByteArray savedUtf8;
    };
    // Inserted between "<" and ">".
    const Case cases[] = {
        {"NUL at the start", QString::fromUtf16(u"\0ab", 3), "<>", "<>", "<>"},
        {"NUL in the middle", QString::fromUtf16(u"ab\0cd", 5), "<ab>", "<ab>", "<ab>"},
        {"NUL at the end", QString::fromUtf16(u"ab\0", 3), "<ab>", "<ab>", "<ab>"},
        {"line separator", u"a\u2028b"_qs, "<a\nb>", "<a\r\nb>", "<a\r\nb>"},
        {"line separator alone", u"\u2028"_qs, "<\n>", "<\r\n>", "<\r\n>"},
        {"line separator before a NUL", QString::fromUtf16(u"\u2028\0x", 3), "<\n>", "<\r\n>",
         "<\r\n>"},
        // The next-line control shows as a character of its own, not as a line break.
        {"next line", u"a\u0085b"_qs, u"<a\u0085b>"_qs, "<a?b>",
         "<a\xc2\x85"
         "b>"},
    };
    // Four ways, seven cases and two code pages make 56 rows. The same result is expected of each
    // way, so a new way of inserting needs just its name here and a branch in the test.
    for (const char *how : {"paste", "drop", "input method", "key"}) {
        for (const Case &row : cases) {
            QTest::addRow("%s by %s in 932", row.name, how)
                << cp932 << QString::fromLatin1(how) << row.inserted << row.shown
                << row.saved932
                // Code page 932 has no next-line character: "?", as for any such character.
                << QString(row.shown).replace(QChar(0x85), u'?');
            QTest::addRow("%s by %s in UTF-8", row.name, how)
                << utf8 << QString::fromLatin1(how) << row.inserted << row.shown << row.savedUtf8
                << row.shown;
        }
    }
}

// Text from another program (its clipboard, a drop, an input method, a keyboard) shows as the
// file the pane saves will show it again: it ends at its first NUL, as a file's text does, and
// what breaks the line on the screen is a line break in the file.
void TestPane::textFromOutsideSavesAsItShows() {
    QFETCH(QByteArray, codePage);
    QFETCH(QString, how);
    QFETCH(QString, inserted);
    QFETCH(QString, shown);
    QFETCH(QByteArray, saved);
    QFETCH(QString, readBack);
    Pane pane;
    pane.setCodePage(CodePage(codePage));
    // The width matters to shownLines: in a pane too narrow for these short texts, a line would be
    // marked as wrapped for want of room.
    pane.resize(200, 100);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    pane.setBytes("<>");
    // The caret is between "<" and ">", so the ">" shows that a text cut at its NUL takes nothing
    // of the pane's own text with it.
    pane.setSelection(1, 1);
    if (how == u"paste") {
        QGuiApplication::clipboard()->setText(inserted);
        pane.paste();
    } else if (how == u"drop") {
        QMimeData dragged;
        dragged.setText(inserted);
        drop(pane, &dragged, pane.cursorRect().center());
    } else if (how == u"input method") {
        commitInput(pane, inserted);
    } else {
        pressKey(pane, Qt::Key_unknown, Qt::NoModifier, inserted);
    }
    QCOMPARE(shownLines(pane), shown);
    QCOMPARE(pane.bytes(), saved);

    // The second half of the test takes the saved bytes through a real file into a new pane. What
    // shows there may differ from the first pane only where the code page lacked a character.
    const QTemporaryDir directory;
    const QString file = directory.filePath("saved.txt");
    QCOMPARE(EditorTextFile::write(file, pane.bytes()), QString());
    const auto read = EditorTextFile::read(file, CodePage(codePage));
    // The reading rules must find nothing to change in what the pane saved.
    QCOMPARE(read.bytes, saved);
    Pane reread;
    reread.setCodePage(CodePage(codePage));
    reread.resize(200, 100);
    reread.show();
    QVERIFY(QTest::qWaitForWindowExposed(&reread));
    reread.setBytes(read.bytes);
    QCOMPARE(shownLines(reread), readBack);
}

// A line separator that a file holds is a character of that file: it keeps its bytes through
// the editor's own clipboard and drops, while its plain text reaches other programs as it is.
void TestPane::loadedLineSeparatorKeepsItsBytesWithinTheEditor() {
    const QByteArray bytes = "a\xe2\x80\xa8"
                             "b";
    TransferPane source;
    source.setCodePage(CodePage(utf8));
    source.setBytes(bytes);
    source.selectAll();
    source.copy();
    // The text on the clipboard has U+2028 itself, not a line break. The same text from another
    // program would be saved as CR LF; here the exact bytes beside it decide.
    QCOMPARE(QGuiApplication::clipboard()->text(), u"a\u2028b"_qs);
    Pane pasted;
    pasted.setCodePage(CodePage(utf8));
    pasted.paste();
    QCOMPARE(pasted.bytes(), bytes);

    // Drag-and-drop is tested apart from the clipboard, with data made anew from the same
    // selection.
    const std::unique_ptr<QMimeData> dragged(source.createMimeDataFromSelection());
    Pane dropped;
    dropped.setCodePage(CodePage(utf8));
    dropped.resize(200, 100);
    dropped.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dropped));
    drop(dropped, dragged.get(), QPoint(5, 5));
    QCOMPARE(dropped.bytes(), bytes);
}

// A line or paragraph separator read from a file is one character of its line, a blank as wide
// as a space, and is saved as the bytes it was read from.
void TestPane::separatorsFromAFileShowAsBlanks() {
    for (const QString &separator : {u"\u2028"_qs, u"\u2029"_qs}) {
        Pane pane;
        pane.setCodePage(CodePage(utf8));
        const QByteArray bytes = "a" + separator.toUtf8() + "b";
        pane.setBytes(bytes);
        QCOMPARE(pane.toPlainText(), u"a"_qs + separator + u"b"_qs);
        QCOMPARE(pane.lineCount(), 1);
        QCOMPARE(pane.rectOf(2).left() - pane.rectOf(1).left(),
                 pane.fontMetrics().horizontalAdvance(u' '));
        QCOMPARE(pane.bytes(), bytes);
    }
}

// The moc include after this is needed because TestPane declares Q_OBJECT in a source file:
// without it the class has no meta-object, through which Qt Test finds the slots.
QTEST_MAIN(TestPane)
#include "test_pane.moc"
