/*
 * Checks PaneText by giving it the same edits as something simpler and comparing the answers. In
 * the random tests that is a Model, one string with a list of spans, or a second PaneText loaded
 * with a span for each character; the other tests spell out what they expect. The Model has no
 * undo of its own: the test keeps a list of past states and walks back and forth in it as the text
 * undoes and redoes. Random tests are seeded by fixed numbers, so a failure comes back on the next
 * run.
 */
#include "CodePage.h"
#include "PaneText.h"

#include <QRandomGenerator>
#include <QTest>

using Span = PaneText::Span;
using Kind = PaneText::Kind;

namespace {
// The same text kept the plain way: one string, its spans, and every state it held.
struct Model {
    QString text;
    QList<Span> spans;

    // Drops the spans the edit touches, shifts those behind it and adds the new ones, whose
    // positions count from the start of the inserted text. An insertion (removed is 0) touches
    // only a span it falls strictly inside: with a span at 1 of length 2, inserting at 2 drops it,
    // while inserting at 1 moves it and inserting at 3 leaves it alone.
    void replace(qsizetype position, qsizetype removed, const QString &inserted,
                 const QList<Span> &added) {
        QList<Span> kept;
        for (const Span &span : std::as_const(spans)) {
            const bool touched =
                removed == 0 ? span.position < position && span.position + span.length > position
                             : span.position < position + removed &&
                                   span.position + span.length > position;
            if (touched)
                continue;
            Span moved = span;
            // A kept span lies wholly before the edit or wholly behind it, so one comparison is
            // enough. Replacing 1 unit at 3 by 4 units moves a span at 5 to 8.
            if (span.position >= position + removed)
                moved.position += inserted.size() - removed;
            kept.append(moved);
        }
        for (const Span &span : added)
            kept.append({span.position + position, span.length, span.bytes});
        // The added spans were appended after those that lie behind the edit; the lists are later
        // compared in order, so they have to be sorted by position again.
        std::sort(kept.begin(), kept.end(),
                  [](const Span &a, const Span &b) { return a.position < b.position; });
        spans = kept;
        text.replace(position, removed, inserted);
    }

    QStringList lines() const { return text.split(u'\n'); }
};

QString randomText(QRandomGenerator &random, int length) {
    static const QString units = QStringLiteral("ab\nあ\t ");
    QString text;
    for (int at = 0; at < length; ++at)
        text.append(units[random.bounded(int(units.size()))]);
    return text;
}

// Spans on some of the text's characters, as a load would give them.
QList<Span> randomSpans(QRandomGenerator &random, const QString &text) {
    QList<Span> spans;
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (text[at] != u'\n' && random.bounded(8) == 0)
            spans.append({at, 1, QByteArray::number(random.bounded(1000))});
    }
    return spans;
}

// Compares everything the text answers with the model: the whole text, and its lines, all of them
// in a short text, else the first, the last and some between, looked up from the first line to the
// last and back again (a line is found from the one found before).
QString differences(const PaneText &text, const Model &model) {
    // Has to come first: the checks below use positions worked out from the model, which are only
    // in range if both texts are the same.
    if (text.size() != model.text.size() || text.toString() != model.text)
        return QStringLiteral("text differs");
    if (text.spans(0, text.size()) != model.spans)
        return QStringLiteral("spans differ");
    const QStringList lines = model.lines();
    if (text.lineCount() != lines.size())
        return QStringLiteral("line count %1, not %2").arg(text.lineCount()).arg(lines.size());
    const qsizetype step = std::max<qsizetype>(1, lines.size() / 64);
    QList<qsizetype> starts;
    qsizetype start = 0;
    // No widths are set in the test that comes here, so a unit counts as 1 and the widest line is
    // the longest one, tabs and あ included.
    double widest = 0;
    for (qsizetype line = 0; line < lines.size(); ++line) {
        starts.append(start);
        widest = std::max(widest, double(lines[line].size()));
        start += lines[line].size() + 1;
    }
    const auto lineDiffers = [&](qsizetype line) {
        return text.lineStart(line) != starts[line] || text.lineLength(line) != lines[line].size() ||
               text.lineOf(starts[line]) != line ||
               text.lineOf(starts[line] + lines[line].size()) != line;
    };
    for (qsizetype line = 0; line < lines.size(); ++line) {
        if ((line % step == 0 || line == lines.size() - 1) && lineDiffers(line))
            return QStringLiteral("line %1 differs").arg(line);
    }
    for (qsizetype line = lines.size() - 1; line >= 0; --line) {
        if ((line % step == 0 || line == lines.size() - 1) && lineDiffers(line))
            return QStringLiteral("line %1 differs, looked up backwards").arg(line);
    }
    if (text.widestLine() != widest)
        return QStringLiteral("widest line %1, not %2").arg(text.widestLine()).arg(widest);
    return {};
}
} // namespace

// The pane's text in chunks answers as the same text kept whole, through edits, undo and redo,
// whatever the size of the text and of the edits.
class TestPaneText : public QObject {
    Q_OBJECT

private slots:
    void editsUndoAndRedoAgreeWithTheWholeText_data();
    void editsUndoAndRedoAgreeWithTheWholeText();
    void editsJoinIntoOneStepAsTyped_data();
    void editsJoinIntoOneStepAsTyped();
    void undoBringsBackTheSpansAnEditDropped();
    void theHistoryKeepsItsNewestStepsWithinItsBudget();
    void runsGiveTheBytesOfEachCharacterThroughEdits();
    void widthsAndColumnsFollowTheCharacters_data();
    void widthsAndColumnsFollowTheCharacters();
    void aHugeTextIsEditedAnywhere();
};

void TestPaneText::editsUndoAndRedoAgreeWithTheWholeText_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("largestEdit");
    QTest::newRow("empty, small edits") << 0 << 3;
    QTest::newRow("within a chunk") << 300 << 20;
    QTest::newRow("many chunks, small edits") << 30000 << 8;
    QTest::newRow("many chunks, edits over chunks") << 30000 << 12000;
}

void TestPaneText::editsUndoAndRedoAgreeWithTheWholeText() {
    QFETCH(int, length);
    QFETCH(int, largestEdit);
    for (quint32 seed = 1; seed <= 4; ++seed) {
        QRandomGenerator random(seed);
        Model model;
        model.text = randomText(random, length);
        model.spans = randomSpans(random, model.text);
        PaneText text;
        text.load(model.text, model.spans);
        // The entry at size - 1 - undone is the state the text is in. With 5 states and 2 undone
        // it is states[2]; an undo moves on to states[1], a redo back to states[3].
        QList<Model> states{model};
        int undone = 0;
        for (int edit = 0; edit < 300; ++edit) {
            const int choice = random.bounded(10);
            if (choice == 0 && text.isUndoAvailable()) {
                text.undo();
                ++undone;
                model = states[states.size() - 1 - undone];
            } else if (choice == 1 && text.isRedoAvailable()) {
                text.redo();
                --undone;
                model = states[states.size() - 1 - undone];
            } else {
                const qsizetype position = random.bounded(int(model.text.size()) + 1);
                const qsizetype removed =
                    std::min<qsizetype>(random.bounded(largestEdit + 1), model.text.size() - position);
                const QString inserted = randomText(random, random.bounded(largestEdit + 1));
                const QList<Span> spans = randomSpans(random, inserted);
                // A new edit after undos ends what could be redone, so the undone states go before
                // the new one is added. An edit that removes and inserts nothing adds a state as
                // well, so PaneText has to count it as a step.
                states.resize(states.size() - undone);
                undone = 0;
                text.replace(position, removed, inserted, spans);
                model.replace(position, removed, inserted, spans);
                states.append(model);
            }
            const QString wrong = differences(text, model);
            QVERIFY2(wrong.isEmpty(),
                     qPrintable(QStringLiteral("seed %1, edit %2: %3").arg(seed).arg(edit).arg(wrong)));
        }
        // Everything undone brings back the loaded text and its spans.
        while (text.isUndoAvailable())
            text.undo();
        QVERIFY(differences(text, states.first()).isEmpty());
    }
}

void TestPaneText::editsJoinIntoOneStepAsTyped_data() {
    QTest::addColumn<QString>("loaded");
    // Each edit its kind, position, removed and inserted, or "close", "undo" or "redo"; ';'
    // between them.
    QTest::addColumn<QString>("edits");
    QTest::addColumn<QString>("afterOneUndo");
    QTest::newRow("typing") << "x" << "t 1 0 a;t 2 0 b;t 3 0 c" << "x";
    QTest::newRow("typing elsewhere") << "xy" << "t 1 0 a;t 0 0 b" << "xay";
    QTest::newRow("typing over a selection") << "xyz" << "t 0 2 a;t 1 0 b" << "xyz";
    QTest::newRow("typing after the caret moved") << "x" << "t 1 0 a;close;t 2 0 b" << "xa";
    QTest::newRow("Backspace") << "abcd" << "b 3 1 ;b 2 1 ;b 1 1 " << "abcd";
    QTest::newRow("Delete") << "abcd" << "d 1 1 ;d 1 1 ;d 1 1 " << "abcd";
    QTest::newRow("Delete then Backspace") << "abcd" << "d 2 1 ;b 1 1 " << "abd";
    QTest::newRow("typing then Backspace") << "x" << "t 1 0 a;b 1 1 " << "xa";
    QTest::newRow("others stand alone") << "x" << "o 1 0 a;o 2 0 b" << "xa";
    // After the undo the text is "xa" and c lands right behind the a, where typing would otherwise
    // join. It must not reach into the older step, so the last undo takes away c alone.
    QTest::newRow("typing after an undo") << "x"
                                          << "t 1 0 a;close;t 2 0 b;undo;t 2 0 c"
                                          << "xa";
    QTest::newRow("typing after a redo") << "x"
                                         << "t 1 0 a;close;t 2 0 b;undo;redo;t 3 0 c"
                                         << "xab";
}

void TestPaneText::editsJoinIntoOneStepAsTyped() {
    QFETCH(QString, loaded);
    QFETCH(QString, edits);
    QFETCH(QString, afterOneUndo);
    PaneText text;
    text.load(loaded);
    const QMap<QString, Kind> kinds{
        {"t", Kind::Typing}, {"b", Kind::Backspace}, {"d", Kind::Delete}, {"o", Kind::Other}};
    for (const QString &edit : edits.split(u';')) {
        // An edit that inserts nothing is written with a space at its end: it makes the fourth
        // part an empty string, and parts[3] would be out of range without it.
        const QStringList parts = edit.split(u' ');
        if (edit == u"close")
            text.closeStep();
        else if (edit == u"undo")
            text.undo();
        else if (edit == u"redo")
            text.redo();
        else
            text.replace(parts[1].toInt(), parts[2].toInt(), parts[3], {}, kinds[parts[0]]);
    }
    text.undo();
    QCOMPARE(text.toString(), afterOneUndo);
}

// A character keeps its bytes while it is the one they were recorded for; an undo of the edit
// that changed it brings them back, and with them the file's bytes.
// Past its budget the history forgets its oldest steps, never the last one however large; what it
// keeps undoes and redoes exactly.
void TestPaneText::theHistoryKeepsItsNewestStepsWithinItsBudget() {
    constexpr qsizetype budget = 4096;
    PaneText text;
    text.load(QStringLiteral("start"), {{0, 1, "\x80"}});
    text.setHistoryBudget(budget);
    QStringList states{text.toString()};
    for (int step = 0; step < 40; ++step) {
        // Keeps the first character, which has the span, and replaces the rest by 100 units. The
        // inserted text alone is 200 bytes a step in UTF-16, so 40 steps come to 8000 bytes, past
        // the budget of 4096, and old steps have to go.
        text.replace(1, text.size() - 1, QString(100, QChar(u'a' + step % 26)));
        states << text.toString();
        QVERIFY(text.historyBytes() <= budget);
    }
    int undone = 0;
    while (text.isUndoAvailable()) {
        text.undo();
        ++undone;
        QCOMPARE(text.toString(), states[states.size() - 1 - undone]);
    }
    QVERIFY(undone > 1);
    QVERIFY(undone < 20);
    while (text.isRedoAvailable())
        text.redo();
    QCOMPARE(text.toString(), states.last());
    QCOMPARE(text.spans(0, 1).size(), 1);

    const QString large(budget, u'z');
    text.replace(0, text.size(), large);
    // 4096 units are 8192 bytes, so this one step is larger than the budget by itself. It is kept
    // and pushes out the older ones: a single undo works, and then none is left.
    QVERIFY(text.historyBytes() > budget);
    QVERIFY(text.undo());
    QCOMPARE(text.toString(), states.last());
    QVERIFY(!text.isUndoAvailable());
    QVERIFY(text.redo());
    QCOMPARE(text.toString(), large);
}

void TestPaneText::undoBringsBackTheSpansAnEditDropped() {
    const QString loaded = QStringLiteral("a\U0001F600b\uFFFDc");
    const QList<Span> spans{{1, 2, "pair"}, {4, 1, "mark"}};
    struct Edit {
        qsizetype position;
        qsizetype removed;
        QString inserted;
        QList<Span> left;
    };
    // In the loaded text the pair takes 1 and 2, b is at 3 and the mark at 4. Inserting at 2
    // splits the pair, so its span goes and the mark moves to 5; inserting at 3 is only beside the
    // pair, so both spans stay.
    const QList<Edit> edits{
        {2, 0, QStringLiteral("x"), {{5, 1, "mark"}}},    // between the halves of a character
        {4, 1, QStringLiteral("y"), {{1, 2, "pair"}}},    // over the marked character
        {0, 6, QString(), {}},                             // everything
        {3, 0, QStringLiteral("z"), {{1, 2, "pair"}, {5, 1, "mark"}}}, // beside both
    };
    for (const Edit &edit : edits) {
        PaneText text;
        text.load(loaded, spans);
        text.replace(edit.position, edit.removed, edit.inserted);
        QCOMPARE(text.spans(0, text.size()), edit.left);
        text.undo();
        QCOMPARE(text.toString(), loaded);
        QCOMPARE(text.spans(0, text.size()), spans);
        text.redo();
        QCOMPARE(text.spans(0, text.size()), edit.left);
    }
    // Keys that join into one step: three Deletes, three Backspaces over both marks.
    const QString marked = QStringLiteral("a\uFFFDb\uFFFDc");
    const QList<Span> marks{{1, 1, "one"}, {3, 1, "two"}};
    // Delete stays at 1 while the text closes up; Backspace walks down from 3. Both take away the
    // same three units but meet the marks in opposite order, and the undo has to put each mark
    // back at its first place.
    for (const auto &[kind, positions] :
         {std::pair{Kind::Delete, QList<qsizetype>{1, 1, 1}},
          std::pair{Kind::Backspace, QList<qsizetype>{3, 2, 1}}}) {
        PaneText text;
        text.load(marked, marks);
        for (const qsizetype position : positions)
            text.replace(position, 1, QString(), {}, kind);
        QCOMPARE(text.toString(), QStringLiteral("ac"));
        text.undo();
        QVERIFY(!text.isUndoAvailable());
        QCOMPARE(text.toString(), marked);
        QCOMPARE(text.spans(0, text.size()), marks);
    }
}

// Code page 932 read as UTF-8 keeps its spans in runs, which an edit, a chunk's end or a part
// asked for cuts: through edits, undo and redo, the whole text and every part of it give the
// same bytes as where each character has a span of its own.
void TestPaneText::runsGiveTheBytesOfEachCharacterThroughEdits() {
    const CodePage utf8("UTF-8");
    // Valid UTF-8 of one, three and four bytes mixed with bytes that are not, one of them cut
    // short before a break. Pieces are drawn at random, so readable and unreadable stretches of
    // changing length lie side by side.
    const QByteArray pieces[] = {"\x82\xa0", "\x88\x9f", "\x83\x41", "\xe3\x81\x82", "\xff",
                                 "\xf0\x9f\x98\x80", "\r\n", "a", "\xe3\x81\r\n", "\xc2"};
    // Drawn from by single units, so an edit can insert half of the last character, or a U+FFFD
    // that was typed and has no bytes recorded for it.
    const QString typed = QStringLiteral("ab\n\uFFFD\U0001F600");
    for (quint32 seed = 1; seed <= 4; ++seed) {
        QRandomGenerator random(seed);
        QByteArray bytes;
        while (bytes.size() < 30000)
            bytes += pieces[random.bounded(int(std::size(pieces)))];
        const ExactText::Decoded characters = ExactText::decode(bytes, utf8);
        const ExactText::Decoded runs = ExactText::decode(bytes, utf8, ExactText::Spans::Runs);
        // Without this the test could pass for nothing: the runs have to be less than half as many
        // as the spans by character, or both texts would hold nearly the same list.
        QVERIFY(runs.spans.size() * 2 < characters.spans.size());
        PaneText each;
        PaneText joined;
        each.load(characters.text, characters.spans);
        joined.load(runs.text, runs.spans);
        const auto bytesOf = [&utf8](const PaneText &text, qsizetype position, qsizetype length) {
            return ExactText::encode(text.text(position, length), text.spans(position, length), utf8);
        };
        QCOMPARE(bytesOf(joined, 0, joined.size()), bytes);
        for (int edit = 0; edit < 200; ++edit) {
            const int choice = random.bounded(10);
            if (choice == 0) {
                each.undo();
                joined.undo();
            } else if (choice == 1) {
                each.redo();
                joined.redo();
            } else {
                const qsizetype position = random.bounded(int(each.size()) + 1);
                const qsizetype removed =
                    std::min<qsizetype>(random.bounded(choice == 2 ? 9000 : 6), each.size() - position);
                QString inserted;
                for (int unit = random.bounded(4); unit > 0; --unit)
                    inserted += typed[random.bounded(int(typed.size()))];
                each.replace(position, removed, inserted);
                joined.replace(position, removed, inserted);
            }
            QCOMPARE(joined.toString(), each.toString());
            QVERIFY2(bytesOf(joined, 0, joined.size()) == bytesOf(each, 0, each.size()),
                     qPrintable(QStringLiteral("seed %1, edit %2").arg(seed).arg(edit)));
            // A part from a random place can begin or end within a run, which then has to be cut
            // where it is asked for.
            const qsizetype position = random.bounded(int(each.size()) + 1);
            const qsizetype length = std::min<qsizetype>(random.bounded(9000), each.size() - position);
            QVERIFY2(bytesOf(joined, position, length) == bytesOf(each, position, length),
                     qPrintable(QStringLiteral("seed %1, edit %2, part %3 + %4")
                                    .arg(seed).arg(edit).arg(position).arg(length)));
        }
    }
}

void TestPaneText::widthsAndColumnsFollowTheCharacters_data() {
    QTest::addColumn<int>("repeat");
    QTest::newRow("short line") << 1;
    QTest::newRow("line over many chunks") << 5000;
}

void TestPaneText::widthsAndColumnsFollowTheCharacters() {
    QFETCH(int, repeat);
    PaneText text;
    text.setWidths(std::make_shared<CharacterWidths>(
        [](char16_t unit) { return unit == u'W' ? 3.0f : unit == u'あ' ? 2.0f : 1.0f; }));
    const QString line = QStringLiteral("aWあ").repeated(repeat);
    text.load(QStringLiteral("first\n") + line + QStringLiteral("\nend"));
    QCOMPARE(text.widestLine(), 6.0 * repeat);
    const qsizetype last = line.size();
    for (qsizetype column : {qsizetype(0), qsizetype(1), qsizetype(2), last - 1, last}) {
        const double width = text.widthTo(1, column);
        // Whole groups of 6, then 1 if the a is passed and 3 more if the W is too. Column 14999 of
        // the long line is 4999 * 6 + 4 = 29998.
        QCOMPARE(width, 6.0 * (column / 3) + (column % 3 > 0 ? 1 : 0) + (column % 3 > 1 ? 3 : 0));
        QCOMPARE(text.columnAt(1, width), column);
        // Half a unit further is still within the next character, since the narrowest is 1 wide,
        // and gives the column before it. The line's end has no character behind it, so it is left
        // out here.
        if (column < last)
            QCOMPARE(text.columnAt(1, width + 0.5), column);
    }
    QCOMPARE(text.columnAt(1, 1e12), last);
    QCOMPARE(text.columnAt(1, -5), 0);
    // An edit of the widest line shows in the widest width.
    text.replace(text.lineStart(2), 0, QStringLiteral("W").repeated(3 * repeat));
    QCOMPARE(text.widestLine(), 9.0 * repeat + 3);
    // New widths (another font) measure the text again.
    text.setWidths(std::make_shared<CharacterWidths>([](char16_t) { return 1.0f; }));
    QCOMPARE(text.widestLine(), 3.0 * repeat + 3);
    QCOMPARE(text.widthTo(1, last), double(last));
}

// A text of the pane's largest size, all line breaks, edited at its end, its middle and whole.
void TestPaneText::aHugeTextIsEditedAnywhere() {
    const qsizetype lines = 32 * 1024 * 1024;
    PaneText text;
    text.load(QString(lines, u'\n'));
    QCOMPARE(text.lineCount(), lines + 1);
    // Takes out one break and joins two empty lines, so the count falls by one. The lines before
    // it are empty and take one unit each, so line n starts at n up to here; behind "middle" and
    // its break the next line starts 7 further.
    text.replace(lines / 2, 1, QStringLiteral("middle"), {}, Kind::Typing);
    QCOMPARE(text.lineOf(lines / 2), lines / 2);
    QCOMPARE(text.lineLength(lines / 2), 6);
    QCOMPARE(text.lineStart(lines / 2 + 1), lines / 2 + 7);
    text.replace(0, text.size(), QString());
    QCOMPARE(text.lineCount(), 1);
    text.undo();
    QCOMPARE(text.lineCount(), lines);
    QCOMPARE(text.lineText(lines / 2), QStringLiteral("middle"));
    text.undo();
    QCOMPARE(text.toString(), QString(lines, u'\n'));
}

QTEST_GUILESS_MAIN(TestPaneText)
#include "test_panetext.moc"
