/*
 * Sends key, mouse, wheel, drag and input method events to a Pane and checks where its caret,
 * selection, scroll bars, text and pixels end up. Many cases build a ShownPane, which returns only
 * once its window is active, then press keys through pressKeys or click at points taken from
 * rectOf. Those points are in viewport coordinates and hold for the scroll position of that
 * moment, so scrolling has to come before asking for them. The data functions compute expected
 * positions from the sample lines through longStart, lastStart and textEnd, so the rows depend on
 * the exact make-up of those strings. The last case compares pixels: what was painted key by key
 * against a full repaint and against a second pane.
 */
#include "Pane.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

namespace {
// A short line with a cluster of two units and a surrogate pair, a long line of words that starts
// with the same, and a short last line.
const QString shortLine = u"ab cd e\u0301f \U0001F600g"_qs;
// Positions in UTF-16 units: h 0, e 1, its accent 2, the pair 3 and 4, a space 5. The first "word"
// starts at 6, and each later one 5 further on, so every word starts at 6 + 5k. The rows and
// several tests count on this.
QString longLine() {
    QString line = u"he\u0301\U0001F600 "_qs;
    // Whole words are added until the length passes the limit, so the line is 6 + 299 * 5 = 1501
    // units long and ends in a space.
    while (line.size() < 1500)
        line += QStringLiteral("word ");
    return line;
}
const QString lastLine = QStringLiteral("last line");

// The one added is the line break, a single unit in the pane's text: 13 + 1 = 14.
qsizetype longStart() {
    return shortLine.size() + 1;
}
// 14 + 1501 + 1 = 1516 with the present strings.
qsizetype lastStart() {
    return longStart() + longLine().size() + 1;
}
// 1516 + 9 = 1525, the position after the last character, where no line break follows.
qsizetype textEnd() {
    return lastStart() + lastLine.size();
}

// A pane of the given text, shown and focused.
struct ShownPane {
    // A constructor cannot report a failed check to the test that calls it in a way that stops
    // that test, so a window that does not come up ends the whole program through qFatal. Size and
    // text are set before showing, so the first painting already has both.
    explicit ShownPane(const QString &text, QSize size = {300, 200}) {
        pane.resize(size);
        pane.setPlainText(text);
        pane.show();
        if (!QTest::qWaitForWindowExposed(&pane))
            qFatal("the pane does not show");
        pane.activateWindow();
        if (!QTest::qWaitForWindowActive(&pane))
            qFatal("the pane is not active");
    }
    // The whole caret rectangle must lie within the viewport; a caret cut by an edge counts as not
    // shown.
    bool showsCaret() const { return pane.viewport()->rect().contains(pane.cursorRect()); }

    Pane pane;
};

// Keys are separated by single spaces, each in QKeySequence's portable spelling, such as
// "Shift+Ctrl+Home" or "PgUp". Only the first combination of each is sent. A letter without Shift
// types its small form: "A B C" types "abc".
void pressKeys(Pane &pane, const QString &keys) {
    for (const QString &key : keys.split(u' ')) {
        const QKeyCombination combination = QKeySequence::fromString(key)[0];
        QTest::keyClick(&pane, combination.key(), combination.keyboardModifiers());
    }
}
// "line 0", "line 1", … one a line.
QString numberedLines(int count) {
    QStringList lines;
    for (int line = 0; line < count; ++line)
        lines << QStringLiteral("line %1").arg(line);
    return lines.join(u'\n');
}
} // namespace

// What the pane's own view does with the caret, the mouse and large texts.
class TestPaneView : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs these by name: the function ending in _data fills the table, then the one
    // without the suffix runs once for each row.
    void keysMoveTheCaret_data();
    void keysMoveTheCaret();
    void pagesMoveTheCaretAndTheView();
    void clicksPlaceTheCaret_data();
    void clicksPlaceTheCaret();
    void dragsSelect();
    void dragsPastTheEdgeScroll();
    void dragsNearTheEdgeScroll();
    void doubleClickSelectsAWordAndATripleClickTheLine();
    void aCaretSetBeforeShowingScrollsOnlyAsFarAsItNeeds();
    void theStandardMenuOffersTheEdits();
    void hugeTextsLoadAndReachTheirEnd_data();
    void hugeTextsLoadAndReachTheirEnd();
    void changesAreSignalled();
    void inputMethodsSeeTheCaretsPartOfALongLine();
    void inputMethodsReplaceAndSelect();
    void editingKeysComeBeforeTheWindowsShortcuts_data();
    void editingKeysComeBeforeTheWindowsShortcuts();
    void tabTypesOrChangesTheFocus();
    void keysTypeTheirTextUnlessHeldWithCtrl_data();
    void keysTypeTheirTextUnlessHeldWithCtrl();
    void keysDelete_data();
    void keysDelete();
    void linesOfATallerFontStayInTheirBand();
    void theHorizontalBarStepsAsATextControls();
    void caretStepsGoOverAPairThatGraphemeRulesPart();
    void undoTakesBackWhatWasTypedInARow_data();
    void undoTakesBackWhatWasTypedInARow();
    void editsAndMovesShowAsTheTextPaintedAfresh_data();
    void editsAndMovesShowAsTheTextPaintedAfresh();
};

void TestPaneView::keysMoveTheCaret_data() {
    QTest::addColumn<qsizetype>("anchor");
    QTest::addColumn<qsizetype>("position");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<qsizetype>("expectedAnchor");
    QTest::addColumn<qsizetype>("expectedPosition");
    const qsizetype L = longStart();
    const qsizetype E = lastStart();
    const qsizetype longEnd = L + longLine().size();
    // Starts with anchor and caret together and expects them together afterwards, so each such row
    // also checks that a plain move leaves no selection behind.
    const auto row = [](const char *name, qsizetype at, const char *keys, qsizetype to) {
        QTest::newRow(name) << at << at << QString::fromLatin1(keys) << to << to;
    };
    // The e at 6 and its combining accent at 7 are one step, so the caret goes from 6 to 8 and
    // never stops at 7.
    row("Right over a cluster", 6, "Right", 8);
    row("Right over a surrogate pair", 10, "Right", 12);
    row("Left over a cluster", 8, "Left", 6);
    // The same step as on the short line, tried on the long one: the pair takes units 3 and 4 of
    // that line.
    row("Right over a surrogate pair of a long line", L + 3, "Right", L + 5);
    row("Left over a surrogate pair of a long line", L + 5, "Left", L + 3);
    row("Right at a line's end", longStart() - 1, "Right", L);
    row("Left at a line's start", L, "Left", L - 1);
    row("Right at the text's end", textEnd(), "Right", textEnd());
    // A step by word lands on the start of the next word, past the space: from "ab" at 0 to "cd"
    // at 3.
    row("Ctrl+Right", 0, "Ctrl+Right", 3);
    row("Ctrl+Right on a long line", L + 6, "Ctrl+Right", L + 11);
    // 1000 is the space right after the word that starts at 6 + 198 * 5 = 996, so the step goes
    // back to that word's start.
    row("Ctrl+Left on a long line", L + 1000, "Ctrl+Left", L + 996);
    // A line break is a stop of its own: the step ends at the end of the line above, not at the
    // start of that line's last word.
    row("Ctrl+Left at a line's start", E, "Ctrl+Left", E - 1);
    row("End", 2, "End", L - 1);
    row("End of a long line", L + 2, "End", longEnd);
    row("End of the last line", E, "End", textEnd());
    row("Home of a long line", L + 1200, "Home", L);
    row("Ctrl+End", 3, "Ctrl+End", textEnd());
    row("Ctrl+Home", L + 1200, "Ctrl+Home", 0);
    row("Down and Up keep the place along the line", L + 800, "Down Up", L + 800);
    // The first line has only 13 units, so Up must stop short of the place. Down comes back to 800
    // only if the pane remembers the place along the line instead of taking it from where the
    // caret stopped.
    row("Up and Down keep it over a shorter line", L + 800, "Up Down", L + 800);
    // The last line is nine characters long, far short of the wanted place, so the caret stops at
    // its end, which is also the text's end.
    row("Down to a shorter line ends there", L + 800, "Down", textEnd());
    row("Down on the last line", E + 3, "Down", E + 3);
    row("Up on the first line", 3, "Up", 3);
    QTest::newRow("Shift+Right extends the selection")
        << qsizetype(3) << qsizetype(3) << "Shift+Right Shift+Right" << qsizetype(3)
        << qsizetype(5);
    QTest::newRow("Shift+End on a long line")
        << L + 10 << L + 10 << "Shift+End" << L + 10 << longEnd;
    QTest::newRow("Shift+Ctrl+Home")
        << L + 10 << L + 10 << "Shift+Ctrl+Home" << L + 10 << qsizetype(0);
    // The anchor at 9 is behind the caret at 3. Right without Shift goes to the later end of the
    // selection, whichever of the two is there, and does not step on from the caret to 4.
    QTest::newRow("Right ends a selection at its end")
        << qsizetype(9) << qsizetype(3) << "Right" << qsizetype(9) << qsizetype(9);
    QTest::newRow("Left ends a selection at its start")
        << qsizetype(3) << qsizetype(9) << "Left" << qsizetype(3) << qsizetype(3);
}

// Every move keeps the caret in view.
void TestPaneView::keysMoveTheCaret() {
    QFETCH(qsizetype, anchor);
    QFETCH(qsizetype, position);
    QFETCH(QString, keys);
    QFETCH(qsizetype, expectedAnchor);
    QFETCH(qsizetype, expectedPosition);
    ShownPane shown(shortLine + u'\n' + longLine() + u'\n' + lastLine);
    Pane &pane = shown.pane;
    pane.setSelection(anchor, position);
    pressKeys(pane, keys);
    QCOMPARE(pane.anchorPosition(), expectedAnchor);
    QCOMPARE(pane.cursorPosition(), expectedPosition);
    QVERIFY(shown.showsCaret());
}

void TestPaneView::pagesMoveTheCaretAndTheView() {
    ShownPane shown(numberedLines(200));
    Pane &pane = shown.pane;
    pane.setCursorPosition(3);
    QTest::keyClick(&pane, Qt::Key_PageDown);
    // The number of lines in a page depends on the font, so it is measured from the first press
    // and the later checks are made relative to it.
    const qsizetype line = pane.text().lineOf(pane.cursorPosition());
    QVERIFY(line > 5);
    QCOMPARE(pane.cursorPosition() - pane.text().lineStart(line), 3);
    QCOMPARE(pane.verticalScrollBar()->value(), line);
    QVERIFY(shown.showsCaret());
    QTest::keyClick(&pane, Qt::Key_PageDown, Qt::ShiftModifier);
    // With Shift the anchor stays where the first page put it while the caret goes on another
    // page, to twice the line. The two PageUp presses without Shift must then undo both pages
    // exactly, column included.
    QCOMPARE(pane.anchorPosition(), pane.text().lineStart(line) + 3);
    QCOMPARE(pane.text().lineOf(pane.cursorPosition()), 2 * line);
    QTest::keyClick(&pane, Qt::Key_PageUp);
    QTest::keyClick(&pane, Qt::Key_PageUp);
    QCOMPARE(pane.cursorPosition(), 3);
    QCOMPARE(pane.verticalScrollBar()->value(), 0);
}

void TestPaneView::clicksPlaceTheCaret_data() {
    QTest::addColumn<qsizetype>("target");
    QTest::addColumn<QPoint>("offset"); // from the target's caret rectangle's centre
    QTest::addColumn<qsizetype>("expected");
    QTest::newRow("a short line") << qsizetype(3) << QPoint() << qsizetype(3);
    QTest::newRow("far along a long line") << longStart() + 1200 << QPoint() << longStart() + 1200;
    // A click 80 pixels to the right of the line's last position still lands on that line's end,
    // and not on the start of the next.
    QTest::newRow("past a line's end") << longStart() - 1 << QPoint(80, 0) << longStart() - 1;
    QTest::newRow("the last line") << lastStart() + 4 << QPoint() << lastStart() + 4;
    // A click under the text goes to the last line at the column beneath the pointer, and not
    // simply to the text's end.
    QTest::newRow("below the last line") << lastStart() + 4 << QPoint(0, 80) << lastStart() + 4;
}

void TestPaneView::clicksPlaceTheCaret() {
    QFETCH(qsizetype, target);
    QFETCH(QPoint, offset);
    QFETCH(qsizetype, expected);
    ShownPane shown(shortLine + u'\n' + longLine() + u'\n' + lastLine);
    Pane &pane = shown.pane;
    // The view scrolled to the target, the caret elsewhere.
    pane.setCursorPosition(target);
    // Moving the caret off the target makes the click do the work: otherwise the caret would
    // already be where it is expected. This move may scroll the view sideways again, so the scroll
    // bar is set after it.
    pane.setCursorPosition(pane.text().lineStart(pane.text().lineOf(target)));
    // The target's x is relative to the viewport, so adding the bar's value gives its place along
    // the line, and taking off 100 leaves the target 100 pixels from the left edge. For targets
    // near a line's start the result is below zero and the bar keeps to its minimum.
    pane.horizontalScrollBar()->setValue(pane.rectOf(target).x() +
                                         pane.horizontalScrollBar()->value() - 100);
    QTest::mouseClick(pane.viewport(), Qt::LeftButton, {}, pane.rectOf(target).center() + offset);
    QCOMPARE(pane.cursorPosition(), expected);
    QVERIFY(!pane.hasSelection());
    // With Shift the anchor must stay where the plain click set it, while the caret goes to the
    // text's start. After a scroll to the far part of the long line this point lies left of the
    // viewport.
    QTest::mouseClick(pane.viewport(), Qt::LeftButton, Qt::ShiftModifier, pane.rectOf(0).center());
    QCOMPARE(pane.anchorPosition(), expected);
    QCOMPARE(pane.cursorPosition(), 0);
}

void TestPaneView::dragsSelect() {
    ShownPane shown(shortLine + u'\n' + lastLine);
    Pane &pane = shown.pane;
    QTest::mousePress(pane.viewport(), Qt::LeftButton, {}, pane.rectOf(1).center());
    QTest::mouseMove(pane.viewport(), pane.rectOf(4).center());
    // The selection is checked while the button is still down: it follows the moves and does not
    // wait for the release. From 1 up to 4 it covers units 1, 2 and 3.
    QCOMPARE(pane.selectedText(), QStringLiteral("b c"));
    const QPoint onTheNextLine = pane.rectOf(shortLine.size() + 3).center();
    QTest::mouseMove(pane.viewport(), onTheNextLine);
    QTest::mouseRelease(pane.viewport(), Qt::LeftButton, {}, onTheNextLine);
    QCOMPARE(pane.anchorPosition(), 1);
    QCOMPARE(pane.cursorPosition(), shortLine.size() + 3);
}

// Held past the pane's edge, a drag goes on scrolling there and selecting what comes into view.
void TestPaneView::dragsPastTheEdgeScroll() {
    ShownPane shown(numberedLines(100));
    Pane &pane = shown.pane;
    QTest::mousePress(pane.viewport(), Qt::LeftButton, {}, pane.rectOf(0).center());
    const QPoint below(20, pane.viewport()->height() + 10);
    QTest::mouseMove(pane.viewport(), below);
    const int scrolled = pane.verticalScrollBar()->value();
    // No further mouse moves are sent here, so the three more lines can come only from the pane
    // scrolling by itself while the event loop runs.
    QTRY_VERIFY(pane.verticalScrollBar()->value() >= scrolled + 3);
    QTest::mouseRelease(pane.viewport(), Qt::LeftButton, {}, below);
    const int stopped = pane.verticalScrollBar()->value();
    QCOMPARE(pane.anchorPosition(), 0);
    // The caret is on a line further down than the top of the view, which shows that the selection
    // grew with the scrolling and did not stay where the pointer first left the pane.
    QVERIFY(pane.text().lineOf(pane.cursorPosition()) >= stopped + 3);
    // The wait gives any scrolling still going on after the release time to show itself.
    QTest::qWait(200);
    QCOMPARE(pane.verticalScrollBar()->value(), stopped);
}

// Held near the pane's edge, what is dragged over it scrolls the view there, until it leaves.
void TestPaneView::dragsNearTheEdgeScroll() {
    ShownPane shown(numberedLines(100));
    Pane &pane = shown.pane;
    // The events carry only a pointer to this object, so it has to outlive all three of them. They
    // are sent straight to the viewport, with no drag run by the window system.
    QMimeData dragged;
    dragged.setText(QStringLiteral("dropped"));
    const QPoint nearTheBottom(20, pane.viewport()->height() - 3);
    QDragEnterEvent enter(nearTheBottom, Qt::CopyAction, &dragged, Qt::LeftButton, {});
    QApplication::sendEvent(pane.viewport(), &enter);
    QDragMoveEvent move(nearTheBottom, Qt::CopyAction, &dragged, Qt::LeftButton, {});
    QApplication::sendEvent(pane.viewport(), &move);
    QTRY_VERIFY(pane.verticalScrollBar()->value() >= 3);
    QDropEvent dropped(nearTheBottom, Qt::CopyAction, &dragged, Qt::LeftButton, {});
    QApplication::sendEvent(pane.viewport(), &dropped);
    const int stopped = pane.verticalScrollBar()->value();
    // The drop leaves the caret with the inserted text, so the caret's line tells where it landed:
    // in the part scrolled into view, at or below the top line.
    const qsizetype line = pane.text().lineOf(pane.cursorPosition());
    QVERIFY(line >= stopped);
    QVERIFY(pane.text().lineText(line).contains(QStringLiteral("dropped")));
    QTest::qWait(200);
    QCOMPARE(pane.verticalScrollBar()->value(), stopped);
}

void TestPaneView::doubleClickSelectsAWordAndATripleClickTheLine() {
    ShownPane shown(QStringLiteral("one two three\n") + longLine());
    Pane &pane = shown.pane;
    QTest::mouseDClick(pane.viewport(), Qt::LeftButton, {}, pane.rectOf(5).center());
    QCOMPARE(pane.selectedText(), QStringLiteral("two"));
    // The first line and its break take 14 units, and 1006 = 6 + 200 * 5 is the start of a word on
    // the long line. The click at the next position is therefore inside that word.
    const qsizetype far = 14 + 1006;
    pane.setCursorPosition(far);
    const QPoint inAWord = pane.rectOf(far + 1).center();
    QTest::mouseDClick(pane.viewport(), Qt::LeftButton, {}, inAWord);
    QCOMPARE(pane.selectedText(), QStringLiteral("word"));
    // A third click selects the line.
    QTest::mouseClick(pane.viewport(), Qt::LeftButton, {}, inAWord);
    // The long line is the last one, so no line break belongs to the selection here; its trailing
    // space does.
    QCOMPARE(pane.selectedText(), longLine());
}

// A pane that has no size yet cannot tell how far it must scroll.
void TestPaneView::aCaretSetBeforeShowingScrollsOnlyAsFarAsItNeeds() {
    QWidget window;
    Pane pane(&window);
    pane.setGeometry(0, 0, 300, 200);
    QStringList lines(40, QStringLiteral("line"));
    lines[5] = longLine().left(200);
    pane.setPlainText(lines.join(u'\n'));
    pane.setCursorPosition(pane.text().lineStart(5) + 20);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(pane.verticalScrollBar()->value(), 0);
    QCOMPARE(pane.horizontalScrollBar()->value(), 0);
    QVERIFY(pane.viewport()->rect().contains(pane.cursorRect()));
}

void TestPaneView::theStandardMenuOffersTheEdits() {
    ShownPane shown(QStringLiteral("some text"));
    Pane &pane = shown.pane;
    pane.setSelection(0, 4);
    QStringList offered;
    // The menu runs while the context menu event is being handled, so the timer is set beforehand
    // and fires inside that call. It reads the entries and closes the menu, which lets sendEvent
    // return; the list is complete by the time it is compared.
    QTimer::singleShot(0, [&offered] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (const QAction *action : menu->actions()) {
            if (!action->isSeparator())
                offered << action->text().section(u'\t', 0, 0) +
                               (action->isEnabled() ? "" : " (off)");
        }
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, pane.rectOf(2).center(),
                            pane.viewport()->mapToGlobal(pane.rectOf(2).center()));
    QApplication::sendEvent(pane.viewport(), &event);
    QCOMPARE(offered, (QStringList{"&Undo (off)", "&Redo (off)", "Cu&t", "&Copy", "&Paste (off)",
                                   "Delete", "Select All"}));
}

void TestPaneView::hugeTextsLoadAndReachTheirEnd_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("keys");
    // 64 MiB is 2^26 bytes: 2^25 line breaks of two bytes each, or 2^26 letters or tabs on a
    // single line. The tabs pass 2^31 pixels as soon as one is wider than 32 pixels.
    const qsizetype size = 64 * 1024 * 1024;
    QByteArray breaks;
    breaks.reserve(size);
    while (breaks.size() < size)
        breaks.append("\r\n");
    QTest::newRow("all line breaks") << breaks << "Ctrl+End";
    QTest::newRow("one line") << QByteArray(size, 'w') << "End";
    QTest::newRow("one line of tabs, wider than 2^31 pixels") << QByteArray(size, '\t') << "End";
}

// The largest texts the pane holds, of either extreme shape: their end is reached by keys and
// shows, and a click there lands on it.
void TestPaneView::hugeTextsLoadAndReachTheirEnd() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, keys);
    Pane pane;
    pane.setCodePage(CodePage("UTF-8"));
    // The one byte above the text's size leaves room for the letter typed at the end. The limit is
    // raised before the text is loaded.
    pane.setMaximumBytes(bytes.size() + 1);
    pane.resize(300, 200);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    pane.setBytes(bytes);
    QCOMPARE(pane.cursorPosition(), 0);
    pressKeys(pane, keys);
    // Taken from the pane and not from the byte count, since a line break is two bytes here but
    // one unit of the pane's text.
    const qsizetype end = pane.textLength();
    QCOMPARE(pane.cursorPosition(), end);
    QCOMPARE(pane.horizontalScrollBar()->value(), pane.horizontalScrollBar()->maximum());
    // Applies only to the row of exactly this name, so the two strings must stay alike. Abort
    // leaves the function after the expected failure, so the click and the typing below are not
    // tried for that row.
    QEXPECT_FAIL("one line of tabs, wider than 2^31 pixels",
                 "the horizontal scroll bar counts pixels in an int", Abort);
    QVERIFY(pane.viewport()->rect().contains(pane.cursorRect()));
    // One step back from the end, so that the click has to move the caret for the next check to
    // hold.
    pane.setCursorPosition(end - 1);
    QTest::mouseClick(pane.viewport(), Qt::LeftButton, {}, pane.rectOf(end).center());
    QCOMPARE(pane.cursorPosition(), end);
    QTest::keyClicks(&pane, QStringLiteral("x"));
    QCOMPARE(pane.bytes().size(), bytes.size() + 1);
    QVERIFY(pane.bytes().endsWith('x'));
}

// What those who follow the pane (the accessibility interface) are told, and in which order.
void TestPaneView::changesAreSignalled() {
    ShownPane shown(QStringLiteral("xyz"));
    Pane &pane = shown.pane;
    QStringList log;
    connect(&pane, &Pane::contentsChange, [&log](qsizetype at, qsizetype removed, qsizetype added) {
        log << QStringLiteral("change %1 %2 %3").arg(at).arg(removed).arg(added);
    });
    connect(&pane, &Pane::textChanged, [&log] { log << "text"; });
    connect(&pane, &Pane::cursorPositionChanged, [&log] { log << "caret"; });
    connect(&pane, &Pane::selectionChanged, [&log] { log << "selection"; });
    connect(&pane, &Pane::modificationChanged,
            [&log](bool modified) { log << (modified ? "modified" : "unmodified"); });
    // Clears the log, runs one step and returns a copy, so every comparison sees only that step's
    // signals, in the order they came.
    const auto logOf = [&log](const std::function<void()> &step) {
        log.clear();
        step();
        return log;
    };
    QCOMPARE(logOf([&] { pane.setCursorPosition(1); }), (QStringList{"caret"}));
    QCOMPARE(logOf([&] { pane.setCursorPosition(1); }), QStringList());
    // The letter goes in at 1, so the change reports position 1, nothing removed and one unit
    // added. The text's signals come before the caret's, so a listener that hears about the caret
    // already knows the new text.
    QCOMPARE(logOf([&] { QTest::keyClicks(&pane, "a"); }),
             (QStringList{"change 1 0 1", "text", "modified", "caret"}));
    // The caret was at 2 after the typing and stays there, while the anchor goes to 0: the
    // selection changes but the caret does not move, so only one signal is due.
    QCOMPARE(logOf([&] { pane.setSelection(0, 2); }), (QStringList{"selection"}));
    // The pane is already marked as modified, so that signal does not come again. The caret goes
    // from 2 to 0, and the selection goes away with its text.
    QCOMPARE(logOf([&] { QTest::keyClick(&pane, Qt::Key_Delete); }),
             (QStringList{"change 0 2 0", "text", "caret", "selection"}));
    QCOMPARE(logOf([&] { pane.undo(); }), (QStringList{"change 0 0 2", "text", "caret"}));
    QCOMPARE(logOf([&] { pane.redo(); }), (QStringList{"change 0 2 0", "text", "caret"}));
    // Two units, "yz", are left at this point and eight replace them. The caret is already at 0,
    // so it gives no signal, and text loaded this way counts as unmodified.
    QCOMPARE(logOf([&] { pane.setBytes("new text"); }),
             (QStringList{"change 0 2 8", "text", "unmodified"}));
    pane.setSelection(2, 5);
    QCOMPARE(logOf([&] { pane.clear(); }),
             (QStringList{"change 0 8 0", "text", "caret", "selection"}));
}

void TestPaneView::inputMethodsSeeTheCaretsPartOfALongLine() {
    const QString line = longLine();
    ShownPane shown(QStringLiteral("first\n") + line);
    Pane &pane = shown.pane;
    const qsizetype start = 6;
    pane.setSelection(start + 1000, start + 1010);
    const QString surrounding = pane.inputMethodQuery(Qt::ImSurroundingText).toString();
    const int caret = pane.inputMethodQuery(Qt::ImCursorPosition).toInt();
    const qlonglong anchor = pane.inputMethodQuery(Qt::ImAnchorPosition).toLongLong();
    // The line has 1501 units, so this limit shows that the input method is given only a part of
    // it.
    QVERIFY(surrounding.size() <= 1100);
    QVERIFY(caret > 0 && caret < surrounding.size());
    QCOMPARE(anchor, caret - 10);
    // The part begins where its own caret offset says: the caret is 1010 units into the line, so
    // the part starts at 1010 - caret. An offset that did not fit the part would make the two
    // texts differ.
    QCOMPARE(line.mid(1010 - caret, surrounding.size()), surrounding);
    QCOMPARE(pane.inputMethodQuery(Qt::ImAbsolutePosition).toLongLong(), start + 1010);
    QCOMPARE(pane.inputMethodQuery(Qt::ImCurrentSelection).toString(), line.mid(1000, 10));
    QCOMPARE(pane.inputMethodQuery(Qt::ImTextBeforeCursor).toString() +
                 pane.inputMethodQuery(Qt::ImTextAfterCursor).toString(),
             surrounding);
    // The pane's caret rectangle is relative to the viewport, while an input method expects the
    // widget's coordinates, so the viewport's place within the pane is added.
    QCOMPARE(pane.inputMethodQuery(Qt::ImCursorRectangle).toRect(),
             pane.cursorRect().translated(pane.viewport()->pos()));
    // A short line is told whole.
    pane.setCursorPosition(2);
    QCOMPARE(pane.inputMethodQuery(Qt::ImSurroundingText).toString(), QStringLiteral("first"));
    QCOMPARE(pane.inputMethodQuery(Qt::ImCursorPosition).toInt(), 2);
    // The part told never parts a pair, wherever the caret stands among them.
    const QString pairs = u"a\U0001F600"_qs.repeated(1000);
    pane.setPlainText(pairs);
    // The text repeats every three units: a letter and the two halves of a pair. Three
    // neighbouring positions move the ends of the told part across each of these, so a cut at a
    // fixed distance from the caret would split a pair in at least one round.
    for (qsizetype caret = 1500; caret < 1503; ++caret) {
        pane.setCursorPosition(caret);
        const QString told = pane.inputMethodQuery(Qt::ImSurroundingText).toString();
        // Worked out from the pane's own position and not from the loop's, because 1502 lies
        // between two halves and the caret does not stay there.
        const qsizetype first =
            pane.cursorPosition() - pane.inputMethodQuery(Qt::ImCursorPosition).toInt();
        QVERIFY2(!told.front().isLowSurrogate() && !told.back().isHighSurrogate(),
                 qPrintable(QStringLiteral("caret %1").arg(caret)));
        QCOMPARE(pairs.mid(first, told.size()), told);
    }
}

void TestPaneView::inputMethodsReplaceAndSelect() {
    ShownPane shown(QStringLiteral("first\n") + longLine());
    Pane &pane = shown.pane;
    pane.setCursorPosition(6 + 1002);
    // A commit in place of the two units before the caret.
    QInputMethodEvent replacing;
    // The start is relative to the caret. At 1002 in the line the two units before it are the
    // space at 1000 and the w at 1001, so "word word" becomes "wordWord" and the caret ends behind
    // the W, at 1001.
    replacing.setCommitString(QStringLiteral("W"), -2, 2);
    QApplication::sendEvent(&pane, &replacing);
    QCOMPARE(pane.text().text(6 + 996, 8), QStringLiteral("wordWord"));
    QCOMPARE(pane.cursorPosition(), 6 + 1001);
    // A selection in the units the input method was told about.
    const int caret = pane.inputMethodQuery(Qt::ImCursorPosition).toInt();
    // Start and length count within the surrounding text, not the whole text. Three units from
    // caret - 3 put the anchor at 998 and the caret back at 1001 in the line.
    QInputMethodEvent selecting(QString(), {{QInputMethodEvent::Selection, caret - 3, 3, {}}});
    QApplication::sendEvent(&pane, &selecting);
    QCOMPARE(pane.anchorPosition(), 6 + 998);
    QCOMPARE(pane.cursorPosition(), 6 + 1001);
}

void TestPaneView::editingKeysComeBeforeTheWindowsShortcuts_data() {
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<bool>("taken");
    for (const QKeySequence::StandardKey key :
         {QKeySequence::Copy, QKeySequence::Paste, QKeySequence::Cut, QKeySequence::Undo,
          QKeySequence::Redo, QKeySequence::SelectAll, QKeySequence::Delete,
          QKeySequence::MoveToNextWord, QKeySequence::SelectEndOfDocument,
          QKeySequence::DeleteStartOfWord}) {
        // One action can have several bindings, and they differ between platforms, so each becomes
        // a row named after its keys.
        for (const QKeySequence &sequence : QKeySequence::keyBindings(key))
            QTest::addRow("%s", qPrintable(sequence.toString())) << sequence << true;
    }
    for (const char *key : {"A", "Shift+A", "Return", "Home", "Backspace", "Tab", "Left"})
        QTest::addRow("%s", key) << QKeySequence(QString::fromLatin1(key)) << true;
    for (const char *key : {"Ctrl+Q", "Ctrl+B", "F12", "Ctrl+Alt+Z", "Alt+F"})
        QTest::addRow("%s", key) << QKeySequence(QString::fromLatin1(key)) << false;
}

// As a text control does, the pane claims the keys it handles itself, so that a window's shortcut
// of the same key does not take them from it.
void TestPaneView::editingKeysComeBeforeTheWindowsShortcuts() {
    QFETCH(QKeySequence, key);
    QFETCH(bool, taken);
    Pane pane;
    const QKeyCombination combination = key[0];
    QKeyEvent event(QEvent::ShortcutOverride, combination.key(), combination.keyboardModifiers());
    // A new key event counts as accepted. Ignoring it first means that it is accepted afterwards
    // only if the pane claimed it.
    event.ignore();
    QApplication::sendEvent(&pane, &event);
    QCOMPARE(event.isAccepted(), taken);
}

void TestPaneView::tabTypesOrChangesTheFocus() {
    QWidget window;
    Pane first(&window);
    Pane second(&window);
    second.move(0, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    first.setFocus();
    QTest::keyClick(&first, Qt::Key_Tab);
    QCOMPARE(first.toPlainText(), QStringLiteral("\t"));
    QVERIFY(first.hasFocus());
    // Insert has no text of its own, so the tab typed before must still be all there is.
    QTest::keyClick(&first, Qt::Key_Insert);
    QCOMPARE(first.toPlainText(), QStringLiteral("\t"));
    first.setTabChangesFocus(true);
    QTest::keyClick(&first, Qt::Key_Tab);
    QCOMPARE(first.toPlainText(), QStringLiteral("\t"));
    QVERIFY(second.hasFocus());
}

void TestPaneView::keysTypeTheirTextUnlessHeldWithCtrl_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("typed");
    QTest::newRow("a letter") << int(Qt::Key_Q) << Qt::KeyboardModifiers() << "q"
                              << "q";
    QTest::newRow("Ctrl") << int(Qt::Key_Q) << Qt::KeyboardModifiers(Qt::ControlModifier) << "q"
                          << "";
    QTest::newRow("Ctrl+Shift") << int(Qt::Key_Q) << (Qt::ControlModifier | Qt::ShiftModifier)
                                << "Q"
                                << "";
    // Ctrl together with Alt is how AltGr can arrive, so this combination types its text, although
    // Ctrl alone or with Shift does not.
    QTest::newRow("AltGr") << int(Qt::Key_Q) << (Qt::ControlModifier | Qt::AltModifier) << "@"
                           << "@";
    QTest::newRow("Escape") << int(Qt::Key_Escape) << Qt::KeyboardModifiers() << "\x1b"
                            << "";
    QTest::newRow("Insert") << int(Qt::Key_Insert) << Qt::KeyboardModifiers() << ""
                            << "";
}

void TestPaneView::keysTypeTheirTextUnlessHeldWithCtrl() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, text);
    QFETCH(QString, typed);
    Pane pane;
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(&pane, &press);
    QCOMPARE(pane.toPlainText(), typed);
    // A key that types nothing must not mark the pane as modified either.
    QCOMPARE(pane.isModified(), !typed.isEmpty());
}

void TestPaneView::keysDelete_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("anchor");
    QTest::addColumn<qsizetype>("position");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("left");
    // Positions: "ab " 0 to 2, e 3, its accent 4, the pair 5 and 6, a space 7, "cd" 8 and 9, ten
    // units in all. The selection from 1 to 8 therefore leaves "a" and "cd".
    const QString text = u"ab e\u0301\U0001F600 cd"_qs;
    const auto row = [&text](const char *name, qsizetype at, const char *keys,
                             const QString &left) {
        QTest::newRow(name) << text << at << at << QString::fromLatin1(keys) << left;
    };
    row("Backspace after a surrogate pair", 7, "Backspace", u"ab e\u0301 cd"_qs);
    // Backspace and Delete differ on a cluster: from 5, Backspace removes only the accent at 4 and
    // leaves the e, while Delete from 3 removes both units.
    row("Backspace after a cluster takes its last character", 5, "Backspace",
        u"ab e\U0001F600 cd"_qs);
    row("Delete before a cluster takes it whole", 3, "Delete", u"ab \U0001F600 cd"_qs);
    row("Delete before a surrogate pair", 5, "Delete", u"ab e\u0301 cd"_qs);
    row("Backspace at the start", 0, "Backspace", text);
    row("Ctrl+Backspace", 10, "Ctrl+Backspace", u"ab e\u0301\U0001F600 "_qs);
    row("Ctrl+Delete", 0, "Ctrl+Delete", u"e\u0301\U0001F600 cd"_qs);
    QTest::newRow("Backspace takes a selection")
        << text << qsizetype(1) << qsizetype(8) << "Backspace" << u"acd"_qs;
    QTest::newRow("Ctrl+Delete takes a selection")
        << text << qsizetype(8) << qsizetype(1) << "Ctrl+Delete" << u"acd"_qs;
    QTest::newRow("Delete at a line's end joins the lines")
        << u"ab\ncd"_qs << qsizetype(0) << qsizetype(0) << "End Delete" << u"abcd"_qs;
    const QString line = longLine();
    QTest::newRow("Delete before a surrogate pair of a long line")
        << line << qsizetype(3) << qsizetype(3) << "Delete" << line.left(3) + line.mid(5);
    QTest::newRow("Backspace after a surrogate pair of a long line")
        << line << qsizetype(5) << qsizetype(5) << "Backspace" << line.left(3) + line.mid(5);
}

void TestPaneView::keysDelete() {
    QFETCH(QString, text);
    QFETCH(qsizetype, anchor);
    QFETCH(qsizetype, position);
    QFETCH(QString, keys);
    QFETCH(QString, left);
    ShownPane shown(text);
    Pane &pane = shown.pane;
    pane.setSelection(anchor, position);
    pressKeys(pane, keys);
    QCOMPARE(pane.toPlainText(), left);
    // One undo must bring the whole text back, whatever the key removed: a unit, a cluster, a
    // word, a selection or a line break.
    pane.undo();
    QCOMPARE(pane.toPlainText(), text);
}

// Glyphs of fonts taller than the pane's (█, stacked accents, Hangul, Devanagari, Thai) neither
// push the line's baseline down nor reach onto the lines above and below.
void TestPaneView::linesOfATallerFontStayInTheirBand() {
    QFont font(QStringLiteral("IPAPGothic"));
    font.setPixelSize(12);
    for (const QString &tall : {u"██"_qs, u"ǺẪǺẪ"_qs, u"한국어"_qs, u"देवनागरी"_qs, u"ไทย"_qs}) {
        // The empty lines above and below the tall one have nothing of their own to paint, so ink
        // found there must come from the tall glyphs.
        ShownPane shown(u"\n"_qs + tall + u"\n"_qs);
        Pane &pane = shown.pane;
        pane.setFont(font);
        // The caret is put on the first line and the focus taken away before the picture is made,
        // since a painted caret would count as ink outside the band.
        pane.setCursorPosition(0);
        pane.clearFocus();
        const QImage image = pane.viewport()->grab().toImage();
        // Position 1 is right after the first line break, so its rectangle gives the top and
        // height of the tall line.
        const QRect band(0, pane.rectOf(1).top(), image.width(), pane.rectOf(1).height());
        const QRgb background = image.pixel(image.width() - 1, image.height() - 1);
        int inkRows = 0;
        for (int y = 0; y < image.height(); ++y) {
            bool ink = false;
            for (int x = 0; x < image.width() / 2; ++x)
                ink = ink || image.pixel(x, y) != background;
            if (ink && !band.contains(0, y))
                QFAIL(qPrintable(tall +
                                 QStringLiteral(" draws on row %1, outside its line's %2 to %3")
                                     .arg(y)
                                     .arg(band.top())
                                     .arg(band.bottom())));
            inkRows += ink;
        }
        // The glyphs are cut only where they reach past the line, not pushed out of it.
        if (tall == u"██")
            QVERIFY2(inkRows >= band.height() - 3, qPrintable(QString::number(inkRows)));
    }
}

// An arrow of the horizontal scroll bar moves 20 pixels, a notch of a tilt wheel 60.
void TestPaneView::theHorizontalBarStepsAsATextControls() {
    ShownPane shown(QString(400, u'x'));
    Pane &pane = shown.pane;
    QScrollBar *across = pane.horizontalScrollBar();
    across->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(across->value(), 20);
    const QPoint middle = pane.viewport()->rect().center();
    // The pixel delta is left empty, so the pane has to go by the angle: 120 units are one notch,
    // and a negative x scrolls to the right. From 20 the bar gets to 20 + 60 = 80.
    QWheelEvent tilt(middle, pane.viewport()->mapToGlobal(middle), {}, {-120, 0}, Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(pane.viewport(), &tilt);
    QCOMPARE(across->value(), 80);
}

// After Devanagari the grapheme rules put a break between the halves of a pair; the caret, which
// never stands there, steps over the pair.
void TestPaneView::caretStepsGoOverAPairThatGraphemeRulesPart() {
    const QString text = u"देवनागरी、😀x"_qs;
    const qsizetype pair = text.indexOf(u"😀"_qs);
    ShownPane shown(text);
    Pane &pane = shown.pane;
    pane.setCursorPosition(pair);
    QTest::keyClick(&pane, Qt::Key_Right);
    // Both halves are passed in one press. A caret that followed the grapheme breaks alone would
    // stop at pair + 1.
    QCOMPARE(pane.cursorPosition(), pair + 2);
    QTest::keyClick(&pane, Qt::Key_Left, Qt::ShiftModifier);
    QCOMPARE(pane.cursorPosition(), pair);
}

void TestPaneView::undoTakesBackWhatWasTypedInARow_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("afterOneUndo");
    // Typed after "one".
    QTest::newRow("typing") << "A B C"
                            << "one";
    // Left and Right bring the caret back to the same place, yet they end the run of typing:
    // "oneabc" loses only "bc".
    QTest::newRow("typing after a move") << "A Left Right B C"
                                         << "onea";
    QTest::newRow("Backspace") << "Backspace Backspace"
                               << "one";
    // Typing and deleting are separate steps, so the undo restores the b that Backspace took and
    // leaves the typed "ab".
    QTest::newRow("typing, then Backspace") << "A B Backspace"
                                            << "oneab";
    // Only the b typed on the new line is taken back; the line break stays as a step of its own.
    QTest::newRow("Enter") << "A Return B"
                           << "onea\n";
}

void TestPaneView::undoTakesBackWhatWasTypedInARow() {
    QFETCH(QString, keys);
    QFETCH(QString, afterOneUndo);
    ShownPane shown(QStringLiteral("one"));
    Pane &pane = shown.pane;
    pane.setCursorPosition(3);
    pressKeys(pane, keys);
    pane.undo();
    QCOMPARE(pane.toPlainText(), afterOneUndo);
}

void TestPaneView::editsAndMovesShowAsTheTextPaintedAfresh_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("position");
    QTest::addColumn<QString>("keys");
    const QString lines = numberedLines(30);
    const QString withLong = shortLine + u'\n' + longLine() + u'\n' + lastLine;
    QTest::newRow("typing at a line's end") << lines << qsizetype(6) << "A B Backspace C";
    QTest::newRow("a line broken") << lines << qsizetype(3) << "Return X Return";
    QTest::newRow("lines joined") << lines << qsizetype(14) << "Backspace Backspace Delete";
    QTest::newRow("the last lines joined")
        << lines << qsizetype(lines.size() - 7) << "Backspace Ctrl+End Backspace";
    QTest::newRow("an undo and a redo elsewhere")
        << lines << qsizetype(0) << "Return Z Ctrl+End Ctrl+Z Ctrl+Shift+Z Ctrl+Z";
    QTest::newRow("a selection over lines typed over")
        << lines << qsizetype(10) << "Shift+Down Shift+Down Q";
    QTest::newRow("moves with and without a selection")
        << lines << qsizetype(10) << "Down Right Shift+Down Shift+Up Shift+Up Left Up";
    QTest::newRow("typing on a long line")
        << withLong << qsizetype(longStart() + 40) << "X Y Return Backspace Home Z";
    QTest::newRow("typing at the view's right edge")
        << withLong << qsizetype(longStart() + 30) << "X Y Z X Y Z X Y Z Down Up";
    QTest::newRow("the view scrolled down and up")
        << lines << qsizetype(0) << "Ctrl+End Up A PgUp Up B Ctrl+Home Down Shift+Up";
    QTest::newRow("the view scrolled sideways")
        << withLong << qsizetype(longStart()) << "End Left Left Return Backspace Home Right";
}

// What shows after each key, where only what a key changed is painted again, is what a pane
// given the same text anew paints whole.
void TestPaneView::editsAndMovesShowAsTheTextPaintedAfresh() {
    QFETCH(QString, text);
    QFETCH(qsizetype, position);
    QFETCH(QString, keys);
    // A blink would paint the caret's place between the keys.
    const int flashTime = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);
    ShownPane shown(text);
    Pane &pane = shown.pane;
    pane.setCursorPosition(position);
    QCoreApplication::processEvents();
    for (const QString &key : keys.split(u' ')) {
        pressKeys(pane, key);
        // Lets the pane paint after each key. Without it the updates of several keys would merge,
        // and a part that one key failed to repaint could be covered by the next.
        QCoreApplication::processEvents();
    }
    const QPoint corner = pane.viewport()->mapTo(&pane, QPoint());
    // Reads what the screen holds, which is the result of all the partial paintings. The widget's
    // own grab below paints the whole viewport anew. The corner is needed because the window's
    // picture starts at the pane, not at its viewport.
    const QImage onScreen = pane.screen()
                                ->grabWindow(pane.winId(), corner.x(), corner.y(),
                                             pane.viewport()->width(), pane.viewport()->height())
                                .toImage()
                                .convertToFormat(QImage::Format_RGB32);
    // Both pictures are brought to one pixel format so that only their colours are compared.
    QCOMPARE(onScreen, pane.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32));
    // Without the focus, the pane and one given its text anew paint alike.
    Pane afresh;
    afresh.resize(pane.size());
    afresh.setPlainText(pane.toPlainText());
    afresh.show();
    QVERIFY(QTest::qWaitForWindowExposed(&afresh));
    afresh.setSelection(pane.anchorPosition(), pane.cursorPosition());
    // The bars are set after the selection, since setting the selection can scroll the view to the
    // caret.
    afresh.verticalScrollBar()->setValue(pane.verticalScrollBar()->value());
    afresh.horizontalScrollBar()->setValue(pane.horizontalScrollBar()->value());
    pane.clearFocus();
    QCOMPARE(pane.viewport()->grab().toImage(), afresh.viewport()->grab().toImage());
    QApplication::setCursorFlashTime(flashTime);
}

QTEST_MAIN(TestPaneView)
#include "test_pane_view.moc"
