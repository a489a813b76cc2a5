// The editor as a screen reader reads it: over the AT-SPI accessibility bus, from another
// process, while the window runs here. The test runs itself inside a private session bus, so
// it needs no desktop session.
#include "ModalAnswerer.h"
#include "Unit2.h"
#include "WindowTest.h"

#include <QAccessible>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <unistd.h>
#include <vector>

namespace {

// One object of the accessibility tree, taken from one line of the reader's output. readTree()
// fills the members by position in a braced list, so a member added, removed or moved here has to
// change there too.
struct ReadNode {
    int depth = 0;
    QString role;
    QString name;
    QString description;
    QString text;
    // Stays -1 for an object that reports no caret, which keeps it apart from a caret at offset 0.
    int caret = -1;
    QStringList selections; // "start-end"
    QStringList states;
    // The first entry is the one the menu test compares; it may be a shortcut such as "Ctrl+Z" or
    // a mnemonic such as "Alt+L".
    QStringList keys;

    bool showing() const { return states.contains(QLatin1String("showing")); }
};

// Every object of the program's tree, as the reader printed them, from the application down.
QList<ReadNode> readTree() {
    QProcess reader;
    // The reader's error messages go straight to this test's own error output, which leaves
    // standard output with nothing but the lines parsed below.
    reader.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The spy is connected before the process starts. A reader that cannot start never emits
    // finished, so that case uses up the full 60 seconds and then gives an empty tree.
    QSignalSpy finished(&reader, &QProcess::finished);
    reader.start(QStringLiteral("/usr/bin/python3"),
                 {QFINDTESTDATA("../../scripts/accessibility_tree.py"),
                  QString::number(QCoreApplication::applicationPid())});
    // The reader's questions are answered by this event loop, so wait by spinning it.
    if (!finished.wait(60000) || reader.exitCode() != 0)
        return {};
    // An empty list is what callers get on failure, so they check the size before they index.
    // Trimming first drops the final line break, which would otherwise add a blank node at the
    // end.
    QList<ReadNode> tree;
    for (const QByteArray &line : reader.readAllStandardOutput().trimmed().split('\n')) {
        // A line that is not a JSON object parses to an empty object, and its node then holds only
        // default values.
        const QJsonObject node = QJsonDocument::fromJson(line).object();
        QStringList selections;
        // Each selection arrives as a pair of offsets: [2, 7] is kept as "2-7", the form the test
        // rows use.
        for (const QJsonValue selection : node["selections"].toArray())
            selections
                << QStringLiteral("%1-%2").arg(selection[0].toInt()).arg(selection[1].toInt());
        // The order of these values must follow the order of ReadNode's members. Missing JSON
        // fields turn into empty strings and lists, and a missing caret into -1.
        tree.append({node["depth"].toInt(), node["role"].toString(), node["name"].toString(),
                     node["description"].toString(), node["text"].toString(),
                     node["caret"].toInt(-1), selections, node["states"].toVariant().toStringList(),
                     node["keys"].toVariant().toStringList()});
    }
    return tree;
}

// Keeps the order of the tree, which is why the tests can take the first text as the left pane and
// the third as the right one.
QList<ReadNode> withRole(const QList<ReadNode> &tree, const QString &role) {
    QList<ReadNode> found;
    std::copy_if(tree.begin(), tree.end(), std::back_inserter(found),
                 [&](const ReadNode &node) { return node.role == role; });
    return found;
}

// Reads the tree while the modal window that `open` starts waits in its own event loop, then
// closes that window as its title-bar close button does.
QList<ReadNode> readWhileModalIsOpen(const std::function<void()> &open) {
    QList<ReadNode> tree;
    // Tells "the reading is over" apart from "the tree came out empty", since a failed reading
    // also leaves the tree empty.
    bool read = false;
    QObject lifetime; // the reading never outlives this function
    // The timer has to be set before open() is called: open() does not return while the modal
    // window is up, so the reading can only run from inside that window's event loop.
    QTimer::singleShot(0, &lifetime, [&] {
        if (QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; })) {
            tree = readTree();
            // Closing the window ends its event loop and lets the blocked open() return. If no
            // modal window shows up within the wait, this is skipped and the tree stays empty.
            QApplication::activeModalWidget()->close();
        }
        // Set on both paths, so that the wait at the end finishes even when no window was found.
        read = true;
    });
    open();
    // Normally the reading is already done here. If open() came back without blocking, this wait
    // is what lets the timer run, and its 90 seconds outlast the 60 that readTree() allows the
    // reader.
    return QTest::qWaitFor([&] { return read; }, 90000) ? tree : QList<ReadNode>();
}

// What a screen reader hears while it listens: the objects that gain the focus (`--focus`, as it
// follows a menu that is not part of the window's tree), or the changes of a text's text, caret
// and selection (`--text-events`).
class Listener {
public:
    // Returns only after the reader has announced itself or 30 seconds have passed. A failure
    // shows only through isReady(), so tests check that before they make a change they expect to
    // be heard.
    explicit Listener(const char *what) {
        reader.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        reader.start(QStringLiteral("/usr/bin/python3"),
                     {QFINDTESTDATA("../../scripts/accessibility_tree.py"), what,
                      QString::number(QCoreApplication::applicationPid())});
        // Waiting spins the event loop, so the program can go on answering the bus meanwhile. The
        // "ready" line is consumed here and so never appears among the events, and the line is
        // read only once it has arrived whole.
        ready = QTest::qWaitFor([this] { return reader.canReadLine(); }, 30000) &&
                reader.readLine().trimmed() == "ready";
        // The program learns of the new listener through the bus; give that a moment.
        QTest::qWait(500);
    }
    // The reader may still be listening, so it is killed and then waited for; a QProcess destroyed
    // while its process runs prints a warning.
    ~Listener() {
        reader.kill();
        reader.waitForFinished();
    }

    bool isReady() const { return ready; }
    // Everything heard so far.
    const QList<QJsonObject> &heard() {
        // Takes only whole lines, so half an event stays buffered until a later call. The call
        // itself does not wait: callers repeat it through the QTRY macros, which run the event
        // loop between attempts.
        while (reader.canReadLine())
            nodes << QJsonDocument::fromJson(reader.readLine()).object();
        return nodes;
    }

private:
    QProcess reader;
    bool ready = false;
    // Grows for as long as the listener lives and is never cleared, so every comparison is against
    // the whole history and not against what came since the last check.
    QList<QJsonObject> nodes;
};

// The menu entries focused so far, each with the role of what holds it.
QStringList focusedMenuEntries(Listener &listener) {
    // Rebuilt from the full history on each call, which makes it fit for polling. An entry reads
    // like "popup menu: caption", the role of its holder coming first.
    QStringList entries;
    for (const QJsonObject &node : listener.heard()) {
        if (node["role"].toString() == QLatin1String("menu item"))
            entries << node["parent"].toString() + ": " + node["name"].toString();
    }
    return entries;
}

// The text events heard from one object, of one kind ("text-changed" or "text-caret-moved"),
// written as what changed where: "insert 3 abc", "delete 0 2", "caret 5".
QStringList textEvents(Listener &listener, const QString &name, const QString &kind) {
    QStringList events;
    for (const QJsonObject &node : listener.heard()) {
        // An event name such as "object:text-changed:insert" splits into three parts: the kind is
        // part 1 and the detail part 2. value() gives an empty string where a name has fewer
        // parts.
        const QStringList type = node["event"].toString().split(QLatin1Char(':'));
        if (node["name"].toString() != name || type.value(1) != kind)
            continue;
        // An insertion is written with its text and a deletion with its length alone, as in
        // "delete 0 2". Any other kind takes the caret form, so for "text-selection-changed" only
        // the presence of an event is meaningful, not its wording.
        if (kind == QLatin1String("text-changed"))
            events << QStringLiteral("%1 %2 %3")
                          .arg(type.value(2))
                          .arg(node["offset"].toInt())
                          .arg(type.value(2) == QLatin1String("insert")
                                   ? node["text"].toString()
                                   : QString::number(node["length"].toInt()));
        else
            events << QStringLiteral("caret %1").arg(node["offset"].toInt());
    }
    return events;
}

// What a sighted user reads on a menu entry: its caption with the mnemonic marker taken out.
QString readCaption(const QAction *action) {
    // "(&L)" becomes "(L)". Every ampersand goes, so the result matches what is read only for
    // captions that use it purely as the marker.
    return QString(action->text()).remove(QLatin1Char('&'));
}

// The menu entries as the reader should meet them: each top-level menu, then its entries.
QStringList expectedMenuEntries(const QMenuBar *menuBar) {
    // Goes one level deep: each action of the bar must have a menu, and an entry that opens a
    // submenu would be listed by its caption without the submenu's own entries.
    QStringList entries;
    for (const QAction *top : menuBar->actions()) {
        entries << readCaption(top);
        for (const QAction *item : top->menu()->actions())
            entries << (item->isSeparator() ? QStringLiteral("separator") : readCaption(item));
    }
    return entries;
}

QStringList readMenuEntries(const QList<ReadNode> &tree) {
    // Separators are written by their role, the same word expectedMenuEntries() uses for them, so
    // the two lists can be compared directly. Menu items anywhere in the tree are included, so a
    // stray one would break the match.
    QStringList entries;
    for (const ReadNode &node : tree) {
        if (node.role == QLatin1String("menu item"))
            entries << node.name;
        else if (node.role == QLatin1String("separator"))
            entries << node.role;
    }
    return entries;
}

} // namespace

// Tests the editor's accessibility from two sides. Some tests read the tree or listen to events
// from a separate process through readTree() and Listener; the others call the pane's accessible
// interfaces directly in this process. Each test builds its own EditorFixture, so no text, caret
// or focus carries over between them.
class TestAccessibility : public WindowTest {
    Q_OBJECT

private slots:
    void windowAndPanesSayWhatTheyAre();
    void paneDescriptionIsItsFilePath();
    // Qt Test pairs this with the test of the same name without "_data" and runs that test once
    // per row, so the two names must change together.
    void caretAndSelectionAreRead_data();
    void caretAndSelectionAreRead();
    void editsAreHeardAsTheyHappen();
    void aLargeChangeIsHeardInPart();
    void textItemsAroundAPlace_data();
    void textItemsAroundAPlace();
    void whatAReaderDoesIsThePanesOwn_data();
    void whatAReaderDoesIsThePanesOwn();
    void everyMenuEntryIsReadWithItsKeys();
    void contextMenuIsReadAsTheFocusMovesThroughIt();
    void aboutBoxIsRead();
    void noticeBoxIsRead();
};

void TestAccessibility::windowAndPanesSayWhatTheyAre() {
    EditorFixture fixture;
    QTest::keyClicks(fixture.pane("Memo1"), QStringLiteral("left text"));
    QTest::keyClicks(fixture.pane("Memo2"), QStringLiteral("right text"));
    const QList<ReadNode> tree = readTree();
    // Guards the index below: a failed reading gives an empty list. Entry 0 is the application and
    // entry 1 its window.
    QVERIFY(tree.size() > 2);
    QCOMPARE(tree[1].role, QStringLiteral("frame"));
    QCOMPARE(tree[1].name, QStringLiteral("ミルフェア"));
    // Left pane, hidden joining buffer, right pane, in the window's order.
    const QList<ReadNode> texts = withRole(tree, QStringLiteral("text"));
    // The hidden buffer is still in the tree, only without the "showing" state, which makes three
    // texts and puts the right pane at index 2.
    QCOMPARE(texts.size(), 3);
    QCOMPARE(texts[0].name, QStringLiteral("左のペイン"));
    QCOMPARE(texts[0].text, QStringLiteral("left text"));
    QVERIFY(texts[0].showing() && texts[0].states.contains("focusable"));
    QVERIFY(!texts[1].showing());
    QCOMPARE(texts[2].name, QStringLiteral("右のペイン"));
    QCOMPARE(texts[2].text, QStringLiteral("right text"));
    QVERIFY(texts[2].showing() && texts[2].states.contains("focusable"));
    for (const ReadNode &pane : {texts[0], texts[2]}) {
        QVERIFY(pane.description.isEmpty()); // a new pane has no file
        QVERIFY(pane.states.contains("editable") && pane.states.contains("multi line"));
        // The caret is expected at 9 for "left text" and at 10 for "right text".
        QCOMPARE(pane.caret, pane.text.size()); // after what was typed
        QCOMPARE(pane.selections, QStringList());
    }
}

void TestAccessibility::paneDescriptionIsItsFilePath() {
    EditorFixture fixture;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("memo.txt"));
    QFile file(path);
    // The file is opened without text translation, so exactly six bytes are written: four letters
    // and the two of the line break.
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("left\r\n") == 6);
    // Closing flushes the bytes to disk before the pane opens the file.
    file.close();
    ModalAnswerer answerer;
    // The answer is queued before the menu entry is chosen; that none is pending afterwards shows
    // the dialog really took it.
    answerer.acceptPath(path);
    fixture.choose("Open1");
    QCOMPARE(answerer.pendingAnswers(), 0);
    const QList<ReadNode> texts = withRole(readTree(), QStringLiteral("text"));
    QCOMPARE(texts.size(), 3);
    QCOMPARE(texts[0].name, QStringLiteral("左のペイン"));
    QCOMPARE(texts[0].description, fixture.pane("Memo1")->filePath());
    // The comparison above would also hold if both paths were empty; this check rules that out.
    QVERIFY(texts[0].description.endsWith(QStringLiteral("memo.txt")));
    QVERIFY(texts[2].description.isEmpty());
}

void TestAccessibility::caretAndSelectionAreRead_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<QStringList>("selections");
    // The first line takes offsets 0 to 2 and its break 3, so 5 lies after the first character of
    // the second line.
    QTest::newRow("caret on the second line") << "一行目\n二行目" << 5 << 5 << QStringList();
    // Both directions read as "2-7", because a selection is reported from its lower to its higher
    // offset. Only the caret tells them apart: 7 when selected forwards, 2 when backwards.
    QTest::newRow("selected forwards") << "left text" << 2 << 7 << QStringList{"2-7"};
    QTest::newRow("selected backwards") << "left text" << 7 << 2 << QStringList{"2-7"};
}

// Both persist while the pane has not the focus; the reader reads them there too.
void TestAccessibility::caretAndSelectionAreRead() {
    QFETCH(QString, text);
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(QStringList, selections);
    EditorFixture fixture;
    Pane *left = fixture.pane("Memo1");
    left->setPlainText(text);
    left->setSelection(anchor, position);
    fixture.pane("Memo2")->setFocus();
    const QList<ReadNode> texts = withRole(readTree(), QStringLiteral("text"));
    QCOMPARE(texts.size(), 3);
    QCOMPARE(texts[0].text, text);
    QCOMPARE(texts[0].caret, position);
    QCOMPARE(texts[0].selections, selections);
}

void TestAccessibility::editsAreHeardAsTheyHappen() {
    EditorFixture fixture;
    // Started before the first edit, since only changes made after the reader is ready are heard.
    Listener listener("--text-events");
    QVERIFY(listener.isReady());
    Pane *left = fixture.pane("Memo1");
    const QString name = QStringLiteral("左のペイン");
    left->setFocus();
    QTest::keyClicks(left, QStringLiteral("ab"));
    // The events come back from another process some time after the keys, so the comparison is
    // retried until it matches or times out.
    QTRY_COMPARE(textEvents(listener, name, "text-changed"),
                 QStringList({"insert 0 a", "insert 1 b"}));
    QTRY_COMPARE(textEvents(listener, name, "text-caret-moved"),
                 QStringList({"caret 1", "caret 2"}));
    // The anchor is at 2 and the caret moves to 0, so both a selection change and a caret move are
    // due. The expected list repeats the first two carets because the history is cumulative.
    left->setSelection(2, 0);
    QTRY_VERIFY(!textEvents(listener, name, "text-selection-changed").isEmpty());
    QTRY_COMPARE(textEvents(listener, name, "text-caret-moved"),
                 QStringList({"caret 1", "caret 2", "caret 0"}));
    // Deleting the selection is heard as one removal of two characters at 0, not as two single
    // ones.
    QTest::keyClick(left, Qt::Key_Delete);
    QTRY_COMPARE(textEvents(listener, name, "text-changed"),
                 QStringList({"insert 0 a", "insert 1 b", "delete 0 2"}));
}

// Readers that hear a whole large text at once are cut off: they hear its first part, and go on
// hearing what follows.
void TestAccessibility::aLargeChangeIsHeardInPart() {
    EditorFixture fixture;
    Pane *left = fixture.pane("Memo1");
    // Set before the listener starts, so this insertion is not heard; only its removal by the next
    // text is, as "delete 0 2".
    left->setPlainText(QStringLiteral("ab"));
    Listener listener("--text-events");
    QVERIFY(listener.isReady());
    // 1048576 characters, the most that is told of one insertion. The text set next is twice as
    // long, so half of it goes unheard.
    const qsizetype told = 1 << 20;
    left->setPlainText(QString(2 * told, u'x'));
    left->setCursorPosition(1);
    left->insertPlainText(QStringLiteral("y"));
    // Writes the size of the text instead of the text itself, so a failed comparison does not
    // print a million characters. It does not filter by object, so a text change from elsewhere
    // would fail the test as well.
    const auto heardChanges = [&] {
        QStringList changes;
        for (const QJsonObject &node : listener.heard()) {
            const QString event = node["event"].toString();
            if (event.startsWith(QLatin1String("object:text-changed:")))
                changes << QStringLiteral("%1 %2 %3")
                               .arg(event.section(QLatin1Char(':'), 2))
                               .arg(node["offset"].toInt())
                               .arg(node["text"].toString().size());
        }
        return changes;
    };
    // The last entry is the single "y" put in at offset 1: it is heard in full, although the
    // insertion before it was cut.
    QTRY_COMPARE_WITH_TIMEOUT(heardChanges(),
                              QStringList({"delete 0 2", "insert 0 1048576", "insert 1 1"}), 30000);
}

namespace {
// Chooses which question the test asks: textAtOffset, textBeforeOffset or textAfterOffset.
enum class Side { At, Before, After };

// Asks within this process, without the bus. Qt keeps the interface in its own cache and owns it,
// so callers must not delete it.
QAccessibleInterface *readerOf(Pane *pane) {
    return QAccessible::queryAccessibleInterface(pane);
}

// What a reader asks of the editable text, in a test row.
using ReaderEdit = std::function<void(QAccessibleInterface *)>;
} // namespace

// Test columns hold their values as metatypes. The macro specialises a Qt template, so it has to
// stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Side)
Q_DECLARE_METATYPE(ReaderEdit)

void TestAccessibility::textItemsAroundAPlace_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("boundaryType");
    QTest::addColumn<Side>("side");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    // Keeps the values in the order of the columns above; the boundary travels as an int and is
    // cast back in the test.
    const auto row = [](const char *name, const QString &text,
                        QAccessible::TextBoundaryType boundary, Side side, int offset,
                        const QString &item, int start, int end) {
        QTest::newRow(name) << text << int(boundary) << side << offset << item << start << end;
    };
    // The caret is at 3.
    const QString lines = QStringLiteral("ab\n日本語\n");
    // Offsets in this text: "ab" is 0 and 1, its break 2, the three characters 3 to 5, the last
    // break 6, and the end 7.
    row("character", lines, QAccessible::CharBoundary, Side::At, 4, "本", 4, 5);
    row("line break as a character", lines, QAccessible::CharBoundary, Side::At, 2, "\n", 2, 3);
    // The end itself is a valid place and gives an empty item from 7 to 7. Anything beyond it, or
    // a neighbour that does not exist, gives -1 for both ends.
    row("character at the end", lines, QAccessible::CharBoundary, Side::At, 7, "", 7, 7);
    // Offset -1 stands for the end of the text, here 7, so the character before it is the break at
    // 6.
    row("character before the end", lines, QAccessible::CharBoundary, Side::Before, -1, "\n", 6, 7);
    row("character after", lines, QAccessible::CharBoundary, Side::After, 1, "\n", 2, 3);
    // Offset -2 stands for the caret, which the test puts at 3.
    row("character at the caret", lines, QAccessible::CharBoundary, Side::At, -2, "日", 3, 4);
    row("nothing after the end", lines, QAccessible::CharBoundary, Side::After, 7, "", -1, -1);
    row("past the end", lines, QAccessible::CharBoundary, Side::At, 8, "", -1, -1);
    row("line with its break", lines, QAccessible::LineBoundary, Side::At, 4, "日本語\n", 3, 7);
    // A break belongs to the line it ends, so offset 2 still gives the first line.
    row("line at its break", lines, QAccessible::LineBoundary, Side::At, 2, "ab\n", 0, 3);
    row("empty last line", lines, QAccessible::LineBoundary, Side::At, 7, "", 7, 7);
    row("line before", lines, QAccessible::LineBoundary, Side::Before, 5, "ab\n", 0, 3);
    row("line after", lines, QAccessible::LineBoundary, Side::After, 0, "日本語\n", 3, 7);
    row("nothing before the first line", lines, QAccessible::LineBoundary, Side::Before, 1, "", -1,
        -1);
    row("paragraph is a line", lines, QAccessible::ParagraphBoundary, Side::At, 0, "ab\n", 0, 3);
    row("whole text", lines, QAccessible::NoBoundary, Side::At, 4, lines, 0, 7);
    // Offsets in this text: "left" 0 to 3, a space at 4, "pane" 5 to 8, the comma and space 9 and
    // 10, "right" 11 to 15, the break 16, and "pane" 17 to 20, with the end at 21.
    const QString words = QStringLiteral("left pane, right\npane");
    row("word", words, QAccessible::WordBoundary, Side::At, 6, "pane", 5, 9);
    row("word from its start", words, QAccessible::WordBoundary, Side::At, 5, "pane", 5, 9);
    // What lies between two words is an item of its own, so stepping by words returns gaps too.
    row("gap between words", words, QAccessible::WordBoundary, Side::At, 9, ", ", 9, 11);
    row("word before", words, QAccessible::WordBoundary, Side::Before, 11, ", ", 9, 11);
    row("word after", words, QAccessible::WordBoundary, Side::After, 0, " ", 4, 5);
    // At the end of the text a word question gives the last word, whereas a character question
    // gives an empty item.
    row("word at the end", words, QAccessible::WordBoundary, Side::At, 21, "pane", 17, 21);
    row("no word over a line break", words, QAccessible::WordBoundary, Side::At, 16, "\n", 16, 17);
    const QString sentences = QStringLiteral("一つ目の文。二つ目の文。\n次の行");
    row("sentence with its line break", sentences, QAccessible::SentenceBoundary, Side::At, 8,
        "二つ目の文。\n", 6, 13);
    row("sentence after", sentences, QAccessible::SentenceBoundary, Side::After, 0,
        "二つ目の文。\n", 6, 13);
    row("no sentence over a line break", sentences, QAccessible::SentenceBoundary, Side::At, 14,
        "次の行", 13, 16);
    // A word of a long line is looked for near the place only, so that a question costs the same
    // whatever the line: it is cut 4096 characters either side.
    row("word cut on a long line", QString(20000, u'a'), QAccessible::WordBoundary, Side::At, 10000,
        QString(8192, u'a'), 10000 - 4096, 10000 + 4096);
}

void TestAccessibility::textItemsAroundAPlace() {
    QFETCH(QString, text);
    QFETCH(int, boundaryType);
    QFETCH(Side, side);
    QFETCH(int, offset);
    const auto boundary = QAccessible::TextBoundaryType(boundaryType);
    EditorFixture fixture;
    Pane *pane = fixture.pane("Memo1");
    pane->setPlainText(text);
    // The row that asks at offset -2 depends on this caret.
    pane->setCursorPosition(3);
    QAccessibleTextInterface *reader = readerOf(pane)->textInterface();
    QVERIFY(reader);
    // Both start at 0, so a row that expects -1 passes only if the interface really writes it.
    int start = 0;
    int end = 0;
    const QString item = side == Side::At ? reader->textAtOffset(offset, boundary, &start, &end)
                         : side == Side::Before
                             ? reader->textBeforeOffset(offset, boundary, &start, &end)
                             : reader->textAfterOffset(offset, boundary, &start, &end);
    QTEST(item, "item");
    QTEST(start, "start");
    QTEST(end, "end");
}

void TestAccessibility::whatAReaderDoesIsThePanesOwn_data() {
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<ReaderEdit>("edit");
    QTest::addColumn<QString>("edited");
    QTest::addColumn<int>("editedAnchor");
    QTest::addColumn<int>("editedPosition");
    // These helpers capture by value because the edits run later, in the test, when this
    // function's locals are gone.
    const auto insert = [](int offset, const QString &text) {
        return ReaderEdit([=](QAccessibleInterface *reader) {
            reader->editableTextInterface()->insertText(offset, text);
        });
    };
    const auto replace = [](int start, int end, const QString &text) {
        return ReaderEdit([=](QAccessibleInterface *reader) {
            reader->editableTextInterface()->replaceText(start, end, text);
        });
    };
    const ReaderEdit deleteEnd = [](QAccessibleInterface *reader) {
        reader->editableTextInterface()->deleteText(4, 6);
    };
    const ReaderEdit newValue = [](QAccessibleInterface *reader) {
        reader->setText(QAccessible::Value, QStringLiteral("new"));
    };
    const auto select = [](int start, int end) {
        return ReaderEdit([=](QAccessibleInterface *reader) {
            reader->textInterface()->setSelection(0, start, end);
        });
    };
    const auto placeCaret = [](int offset) {
        return ReaderEdit([=](QAccessibleInterface *reader) {
            reader->textInterface()->setCursorPosition(offset);
        });
    };
    const ReaderEdit addSelection = [](QAccessibleInterface *reader) {
        reader->textInterface()->addSelection(1, 4);
    };
    const ReaderEdit removeSelection = [](QAccessibleInterface *reader) {
        reader->textInterface()->removeSelection(0);
    };
    // The text is "abcdef", in a pane that holds 12 bytes (a line break is 2).
    QTest::newRow("insert before the caret") << 4 << 4 << insert(1, "XY") << "aXYbcdef" << 6 << 6;
    // An insertion at the caret pushes it along, from 4 to 6, whereas the next row inserts behind
    // the caret and leaves it at 4.
    QTest::newRow("insert at the caret") << 4 << 4 << insert(4, "XY") << "abcdXYef" << 6 << 6;
    QTest::newRow("insert after the caret") << 4 << 4 << insert(5, "XY") << "abcdeXYf" << 4 << 4;
    QTest::newRow("delete after the selection") << 1 << 3 << deleteEnd << "abcd" << 1 << 3;
    // The caret at 3 lies inside the replaced range 2 to 4 and ends up after the new "Z", which is
    // again 3.
    QTest::newRow("replace around the caret") << 3 << 3 << replace(2, 4, "Z") << "abZef" << 3 << 3;
    QTest::newRow("replace a reversed range") << 0 << 0 << replace(4, 2, "Z") << "abZef" << 0 << 0;
    // Both ends move by one, from 5 and 1 to 6 and 2, and the selection stays backwards.
    QTest::newRow("selection backwards") << 5 << 1 << insert(0, "Q") << "Qabcdef" << 6 << 2;
    QTest::newRow("new value") << 2 << 2 << newValue << "new" << 3 << 3;
    // The carriage return and line feed become one break and U+2028 another, while the null
    // character and the "j" after it are dropped. That makes 6 + 2 × 2 = 10 bytes, which fits.
    QTest::newRow("text from outside")
        << 0 << 0 << insert(3, QStringLiteral("\r\n\u2028") + QChar(0) + "j") << "abc\n\ndef" << 0
        << 0;
    // Six bytes and seven more would be 13, over the 12 allowed. The insertion is refused whole,
    // not cut to fit, and the selection stays.
    QTest::newRow("past the maximum") << 2 << 4 << insert(0, "1234567") << "abcdef" << 2 << 4;
    // Moving the caret and the selection edits nothing.
    QTest::newRow("caret placed") << 4 << 4 << placeCaret(2) << "abcdef" << 2 << 2;
    QTest::newRow("selected backwards") << 0 << 0 << select(5, 1) << "abcdef" << 5 << 1;
    QTest::newRow("selection added") << 0 << 0 << addSelection << "abcdef" << 1 << 4;
    // The selection collapses onto its caret end, 4, not its anchor.
    QTest::newRow("selection removed") << 1 << 4 << removeSelection << "abcdef" << 4 << 4;
}

// What a reader edits is an edit of the pane, as if typed: within the maximum, undone by undo,
// and marking the pane modified; the user's caret and selection stay on their text. Where it
// moves the caret or the selection, the pane's own move there.
void TestAccessibility::whatAReaderDoesIsThePanesOwn() {
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(ReaderEdit, edit);
    QFETCH(QString, edited);
    EditorFixture fixture;
    Pane *pane = fixture.pane("Memo1");
    pane->setPlainText(QStringLiteral("abcdef"));
    pane->setSelection(anchor, position);
    QVERIFY(readerOf(pane)->editableTextInterface());
    // Set after the text and before the edit, so the limit applies to what the reader does.
    pane->setMaximumBytes(12);
    edit(readerOf(pane));
    QCOMPARE(pane->toPlainText(), edited);
    // The cast matches the int type of the column, which QTEST requires.
    QTEST(int(pane->anchorPosition()), "editedAnchor");
    QTEST(int(pane->cursorPosition()), "editedPosition");
    // Rows that leave the text as it was, such as a refused insertion or a moved caret, must not
    // mark the pane modified.
    QCOMPARE(pane->isModified(), edited != QLatin1String("abcdef"));
    // Runs for rows without an edit too; there it must find nothing to undo, so setting the
    // initial text must not count as a step.
    pane->undo();
    QCOMPARE(pane->toPlainText(), QStringLiteral("abcdef"));
}

void TestAccessibility::everyMenuEntryIsReadWithItsKeys() {
    EditorFixture fixture;
    const QList<ReadNode> tree = readTree();
    QCOMPARE(readMenuEntries(tree), expectedMenuEntries(fixture.window().menuBar()));
    // An entry with a shortcut key offers it to the reader; the others offer their mnemonic.
    QHash<QString, QStringList> keysByEntry;
    // The same caption can occur on both the left and the right side, so each name collects a list
    // in tree order. An entry without keys adds an empty string.
    for (const ReadNode &node : withRole(tree, QStringLiteral("menu item")))
        keysByEntry[node.name] << node.keys.value(0);
    const auto keysOf = [&](const char *name) {
        return keysByEntry.value(QString::fromUtf8(name));
    };
    QCOMPARE(keysOf("元に戻す(U)"), QStringList({"Ctrl+Z", "Ctrl+Alt+Z"}));
    QCOMPARE(keysOf("ファイル(左)(L)"), QStringList({"Alt+L"}));
    for (const QAction *top : fixture.window().menuBar()->actions()) {
        for (const QAction *item : top->menu()->actions()) {
            // Looks for the shortcut among all keys gathered under the caption, because entries
            // that share a caption share one list.
            if (!item->shortcut().isEmpty())
                QVERIFY2(keysByEntry.value(readCaption(item)).contains(item->shortcut().toString()),
                         qPrintable(item->objectName()));
        }
    }
}

// Qt keeps popup menus out of the window's tree; a screen reader follows them by the focus.
void TestAccessibility::contextMenuIsReadAsTheFocusMovesThroughIt() {
    EditorFixture fixture;
    // Must be listening before the menu opens, or the first focus changes would be missed.
    Listener follower("--focus");
    QVERIFY(follower.isReady());
    Pane *left = fixture.pane("Memo1");
    QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(10, 10),
                              left->mapToGlobal(QPoint(10, 10)));
    // The request is delivered directly to the pane and the call returns with the menu still open,
    // which lets the test send keys to it.
    QApplication::sendEvent(left, &request);
    QMenu *contextMenu = fixture.menu("PopupMenu1");
    QVERIFY(QTest::qWaitForWindowExposed(contextMenu));
    QStringList expected;
    for (const QAction *item : contextMenu->actions()) {
        // Separators never take the focus, so they are not expected.
        if (!item->isSeparator())
            expected << "popup menu: " + readCaption(item);
    }
    // The first Down reaches the first entry, so as many presses as there are entries end on the
    // last one.
    for (qsizetype step = 0; step < expected.size(); ++step)
        QTest::keyClick(contextMenu, Qt::Key_Down);
    QTRY_COMPARE(focusedMenuEntries(follower), expected);
    contextMenu->close();
}

void TestAccessibility::aboutBoxIsRead() {
    EditorFixture fixture;
    TAboutBox aboutBox(&fixture.window());
    const QList<ReadNode> tree = readWhileModalIsOpen([&] { fixture.choose("About1"); });
    const auto dialog = std::find_if(tree.begin(), tree.end(),
                                     [](const ReadNode &node) { return node.role == "dialog"; });
    QVERIFY(dialog != tree.end());
    QCOMPARE(dialog->name, QStringLiteral("バージョン情報"));
    // Runs from the dialog to the end of the tree, not just over its descendants, so the counts
    // below rely on no further labels, pictures or buttons coming after it.
    const QList<ReadNode> boxTree(dialog, tree.end());
    QStringList labels;
    for (const ReadNode &label : withRole(boxTree, QStringLiteral("label")))
        labels << label.name;
    QCOMPARE(labels,
             QStringList({"ミルフェア", "バージョン　1,0", "コメント　どうぞご活用下さい"}));
    const QList<ReadNode> pictures = withRole(boxTree, QStringLiteral("image"));
    QCOMPARE(pictures.size(), 1);
    QCOMPARE(pictures[0].description, QStringLiteral("ミルフェアの絵"));
    const QList<ReadNode> buttons = withRole(boxTree, QStringLiteral("push button"));
    QCOMPARE(buttons.size(), 1);
    QCOMPARE(buttons[0].name, QStringLiteral("OK"));
    QVERIFY(buttons[0].states.contains("focusable"));
}

void TestAccessibility::noticeBoxIsRead() {
    EditorFixture fixture;
    const QList<ReadNode> tree = readWhileModalIsOpen([&] { fixture.choose("N24"); });
    const QString note =
        QStringLiteral("「編集」にある切り取り・コピーなどのショートカットキーは左右で異なります。"
                       "ご注意下さい。右では右クリックをおすすめします。");
    const auto noteNode = std::find_if(tree.begin(), tree.end(),
                                       [&](const ReadNode &node) { return node.name == note; });
    QVERIFY(noteNode != tree.end());
    QCOMPARE(noteNode->role, QStringLiteral("label"));
    // Searches only up to the note, so the box found comes before its text in the tree; reaching
    // the note itself means that no box was found. Either role is accepted for a message box.
    const auto box = std::find_if(tree.begin(), noteNode, [](const ReadNode &node) {
        return node.role == "alert" || node.role == "dialog";
    });
    QVERIFY(box != noteNode);
    QCOMPARE(box->name, QStringLiteral("ミルフェア"));
    const QList<ReadNode> buttons = withRole(QList<ReadNode>(box, tree.end()), "push button");
    QCOMPARE(buttons.size(), 1);
    QCOMPARE(buttons[0].name, QStringLiteral("OK"));
}

// Runs twice: the first time it replaces itself with dbus-run-session, which starts this same
// program again inside a new bus, and the second time it finds the variable set and runs the
// tests.
int main(int argc, char *argv[]) {
    // A private session bus: the accessibility bus is started on demand inside it.
    if (!qEnvironmentVariableIsSet("ACCESSIBILITY_TEST_BUS")) {
        // Has to be set before the exec, because the restarted program inherits it; without it
        // each run would start another bus.
        setenv("ACCESSIBILITY_TEST_BUS", "1", 1);
        std::vector<char *> command = {const_cast<char *>("dbus-run-session"),
                                       const_cast<char *>("--")};
        // The whole argument list is passed on, beginning with the program's own name, so test
        // names and options reach the second run.
        command.insert(command.end(), argv, argv + argc);
        // execvp finds the end of the list by this null pointer.
        command.push_back(nullptr);
        execvp(command[0], command.data());
        // Reached only if the exec failed, for instance because dbus-run-session is not installed;
        // a successful one never returns.
        perror("dbus-run-session");
        return 1;
    }
    // Set before the application object is created in runWindowTest(), so that Qt turns its
    // accessibility support on although no desktop asks for it.
    setenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", 1);
    return runWindowTest<TestAccessibility>(argc, argv);
}

#include "test_accessibility.moc"
