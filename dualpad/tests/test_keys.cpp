/*
 * Sends key and mouse events to the editor and checks which menu items fire and what becomes of
 * the text, the clipboard, the selection and the focus. Each test builds its own editor and waits
 * for the focus to settle before it sends anything, since the focused pane decides what a key
 * does. Two helpers are shared: fill() gives a pane a known text with a part of it selected, and
 * firedItems() records the items triggered during a key press.
 */
#include "ModalAnswerer.h"
#include "WindowTest.h"

#include <QClipboard>
#include <QMenu>
#include <QSignalSpy>

// Keys in the panes: menu shortcuts win over the text widget's own bindings, Tab moves between
// the panes, and a right click focuses a pane and opens its context menu. Built for offscreen
// and for xcb, whose text widget claims further keys (Ctrl+E among them).
class TestKeys : public WindowTest {
    Q_OBJECT

private slots:
    void init();
    void shortcutRunsTheFirstMatchingItem_data();
    void shortcutRunsTheFirstMatchingItem();
    void editShortcutsActOnTheirOwnPane_data();
    void editShortcutsActOnTheirOwnPane();
    void tabMovesBetweenThePanesOnly();
    void everyLineBreakKeySavesAsCrLf();
    void rightClickFocusesThePaneAndOpensItsMenu_data();
    void rightClickFocusesThePaneAndOpensItsMenu();
    void accessKeysOpenMenusAndChooseItems();
    void selectionShowsOnlyInTheFocusedPane();
};

namespace {

// Fills a pane with "<name>-text" and selects its first four characters.
void fill(Pane *pane) {
    pane->setPlainText(pane->objectName() + QStringLiteral("-text"));
    pane->setSelection(0, 4);
}

// The items that fired while a key was pressed.
QStringList firedItems(const EditorFixture &editor, const std::function<void()> &press) {
    // Listens to the named actions below the window, runs the key press and returns the names in
    // the order they fired. Only what fires before press() returns is counted.
    QStringList fired;
    QList<QMetaObject::Connection> connections;
    for (QAction *action : editor.window().findChildren<QAction *>()) {
        // An action without a name could not be told from another in the result, so it is left
        // out.
        if (!action->objectName().isEmpty())
            connections << QObject::connect(action, &QAction::triggered,
                                            [&fired, action] { fired << action->objectName(); });
    }
    press();
    // The lambdas refer to the local list, which must not be written to once this function has
    // returned.
    for (const auto &connection : connections)
        QObject::disconnect(connection);
    return fired;
}

} // namespace

// Runs before each test and each data row. "clip" is what a paste inserts, and a copy or cut shows
// by replacing it.
void TestKeys::init() {
    QGuiApplication::clipboard()->setText(QStringLiteral("clip"));
}

void TestKeys::shortcutRunsTheFirstMatchingItem_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<QString>("item");
    struct Row {
        const char *key;
        const char *fromLeft;
        const char *fromRight;
    };
    // The focused pane's context menu is looked up before the menu bar.
    const Row rows[] = {
        {"Ctrl+Z", "Undo3", "Undo1"},
        {"Ctrl+X", "Cut3", "Cut1"},
        {"Ctrl+C", "Copy3", "Copy1"},
        {"Ctrl+V", "Paste3", "Paste1"},
        {"Ctrl+A", "SelectAll3", "SelectAll1"},
        {"Ctrl+Alt+Z", "Undo2", "Undo4"},
        {"Ctrl+Alt+X", "Cut2", "Cut4"},
        {"Ctrl+Alt+C", "Copy2", "Copy4"},
        {"Ctrl+Alt+V", "Paste2", "Paste4"},
        {"Ctrl+Alt+A", "SelectAll2", "SelectAll4"},
        {"Ctrl+Q", "N12", "LToRCopy"},
        {"Ctrl+E", "RToLCopy", "N20"},
        {"Ctrl+W", "N14", "LToRCut"},
        {"Ctrl+R", "RToLCut", "N21"},
        {"Ctrl+B", "N15", "N22"},
        {"F12", "N19", "N19"},
    };
    // Each entry gives two data rows, one for each focused pane, 32 in all. Ctrl+Z, for example,
    // has to fire Undo3 from the left pane and Undo1 from the right, while F12 fires N19 from
    // both. The plain character pointers end up in QString columns because QTestData converts
    // them.
    for (const Row &row : rows) {
        QTest::addRow("%s in the left pane", row.key)
            << "Memo1" << QKeySequence(QString::fromLatin1(row.key)) << row.fromLeft;
        QTest::addRow("%s in the right pane", row.key)
            << "Memo2" << QKeySequence(QString::fromLatin1(row.key)) << row.fromRight;
    }
}

void TestKeys::shortcutRunsTheFirstMatchingItem() {
    QFETCH(QString, focus);
    QFETCH(QKeySequence, key);
    QFETCH(QString, item);
    EditorFixture editor;
    Pane *pane = editor.pane(qPrintable(focus));
    pane->setFocus();
    QTRY_VERIFY(pane->hasFocus());
    ModalAnswerer answers;
    // Some items open a dialog, as N19 does to ask where to save. Unanswered, it would hold up the
    // key press and the test with it.
    answers.cancelAnyOther();
    const QStringList fired = firedItems(editor, [&] { QTest::keySequence(pane, key); });
    // The whole list is compared, so a key that fires a second item as well, or the same one
    // twice, fails too.
    QCOMPARE(fired, QStringList{item});
}

void TestKeys::editShortcutsActOnTheirOwnPane_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<QString>("clipboard");
    // Selections: "Memo" at the start of each pane. The other pane is left exactly as it was.
    const QString left = QStringLiteral("Memo1-text");
    const QString right = QStringLiteral("Memo2-text");
    QTest::newRow("Ctrl+C from the right copies the left")
        << "Memo2" << QKeySequence("Ctrl+C") << left << right << "Memo";
    // The paste replaces the selected "Memo", so "Memo1-text" becomes "clip1-text". A cut would
    // leave "1-text".
    QTest::newRow("Ctrl+V from the right pastes into the left")
        << "Memo2" << QKeySequence("Ctrl+V") << "clip1-text" << right << "clip";
    QTest::newRow("Ctrl+X from the right cuts the left")
        << "Memo2" << QKeySequence("Ctrl+X") << "1-text" << right << "Memo";
    QTest::newRow("Ctrl+Alt+V from the left pastes into the right")
        << "Memo1" << QKeySequence("Ctrl+Alt+V") << left << "clip2-text"
        << "clip";
    // From this side the key fires Paste4 and from the left pane Paste2, yet the outcome has to be
    // the same as in the row before.
    QTest::newRow("Ctrl+Alt+V in the right pastes into the right")
        << "Memo2" << QKeySequence("Ctrl+Alt+V") << left << "clip2-text"
        << "clip";
    QTest::newRow("Ctrl+Alt+C from the left copies the right")
        << "Memo1" << QKeySequence("Ctrl+Alt+C") << left << right << "Memo";
    QTest::newRow("Ctrl+Alt+X from the left cuts the right")
        << "Memo1" << QKeySequence("Ctrl+Alt+X") << left << "2-text"
        << "Memo";
}

void TestKeys::editShortcutsActOnTheirOwnPane() {
    QFETCH(QString, focus);
    QFETCH(QKeySequence, key);
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(QString, clipboard);
    EditorFixture editor;
    // Both panes get a text and a selection, so that a command acting on the wrong one changes
    // something that is compared below.
    fill(editor.pane("Memo1"));
    fill(editor.pane("Memo2"));
    Pane *pane = editor.pane(qPrintable(focus));
    pane->setFocus();
    QTRY_VERIFY(pane->hasFocus());
    QTest::keySequence(pane, key);
    QCOMPARE(editor.pane("Memo1")->toPlainText(), left);
    QCOMPARE(editor.pane("Memo2")->toPlainText(), right);
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
    QVERIFY2(pane->hasFocus(), "no command moves the focus");
}

void TestKeys::tabMovesBetweenThePanesOnly() {
    EditorFixture editor;
    Pane *left = editor.pane("Memo1");
    Pane *right = editor.pane("Memo2");
    left->setFocus();
    QTRY_VERIFY(left->hasFocus());
    QTest::keyClick(left, Qt::Key_Tab);
    QTRY_VERIFY(right->hasFocus());
    QTest::keyClick(right, Qt::Key_Tab);
    QTRY_VERIFY(left->hasFocus());
    // Qt reports Shift+Tab as Key_Backtab. Going back from the left pane wraps round to the right
    // one.
    QTest::keyClick(left, Qt::Key_Backtab, Qt::ShiftModifier);
    QTRY_VERIFY(right->hasFocus());
    // A Tab taken as input would leave a character in the pane and mark it as modified.
    QVERIFY(left->bytes().isEmpty());
    QVERIFY(right->bytes().isEmpty());
    QVERIFY(!left->isModified());
    // The editor has this third pane too, but it is hidden and must not become a stop for the Tab
    // key.
    QVERIFY(!editor.pane("Memo3")->isVisible());

    // Undo, select all and the other edit commands leave the focus where it is.
    editor.choose("SelectAll1");
    // Both items act on the left pane while the right one has the focus, so a command that focused
    // its target would be caught here.
    editor.choose("Paste1");
    QVERIFY(right->hasFocus());
    QVERIFY(!editor.pane("Memo3")->hasFocus());
}

// Enter and Shift+Enter, of the main keys and of the keypad, make the same line break.
void TestKeys::everyLineBreakKeySavesAsCrLf() {
    EditorFixture editor;
    for (Pane *pane : {editor.pane("Memo1"), editor.pane("Memo2")}) {
        pane->setFocus();
        QTRY_VERIFY(pane->hasFocus());
        QTest::keyClicks(pane, "a");
        // In Qt's text widgets Shift+Enter inserts the line separator U+2028 where Enter starts a
        // new paragraph. bytes() has to give CR LF for both.
        QTest::keyClick(pane, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(pane, "b");
        QTest::keyClick(pane, Qt::Key_Enter, Qt::ShiftModifier | Qt::KeypadModifier);
        QTest::keyClicks(pane, "c");
        QTest::keyClick(pane, Qt::Key_Enter, Qt::KeypadModifier);
        QTest::keyClicks(pane, "d");
        QTest::keyClick(pane, Qt::Key_Return);
        QCOMPARE(pane->bytes(), QByteArray("a\r\nb\r\nc\r\nd\r\n"));
    }
}

void TestKeys::rightClickFocusesThePaneAndOpensItsMenu_data() {
    QTest::addColumn<QString>("paneName");
    QTest::addColumn<QString>("menuName");
    QTest::addColumn<QString>("otherPane");
    QTest::newRow("left") << "Memo1"
                          << "PopupMenu1"
                          << "Memo2";
    QTest::newRow("right") << "Memo2"
                           << "PopupMenu2"
                           << "Memo1";
}

void TestKeys::rightClickFocusesThePaneAndOpensItsMenu() {
    QFETCH(QString, paneName);
    QFETCH(QString, menuName);
    QFETCH(QString, otherPane);
    EditorFixture editor;
    Pane *pane = editor.pane(qPrintable(paneName));
    QMenu *menu = editor.menu(qPrintable(menuName));
    // The focus starts in the other pane; otherwise the later check could not show that the click
    // moved it.
    editor.pane(qPrintable(otherPane))->setFocus();
    QTRY_VERIFY(!pane->hasFocus());

    // A point in the pane's viewport. It is mapped to the window for the click and to the screen
    // for the place where the menu must open.
    const QPoint click(40, 60);
    // Through the window, as the platform delivers it: the window turns the click into the
    // context menu event.
    QTest::mouseClick(editor.window().windowHandle(), Qt::RightButton, Qt::NoModifier,
                      pane->viewport()->mapTo(&editor.window(), click));
    QTRY_VERIFY(menu->isVisible());
    QVERIFY(pane->hasFocus());
    QCOMPARE(menu->pos(), pane->viewport()->mapToGlobal(click));

    // Choosing an item runs its command: select all in this pane.
    fill(pane);
    // Select all is the fifth entry. actions() counts separators too, so an entry or separator
    // added before it shifts this index.
    QAction *selectAll = menu->actions().at(4);
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                      menu->actionGeometry(selectAll).center());
    QTRY_VERIFY(!menu->isVisible());
    // fill() had selected four characters only, so a full selection shows that the item ran, and
    // on this pane.
    QCOMPARE(pane->selectedText(), pane->toPlainText());
}

void TestKeys::accessKeysOpenMenusAndChooseItems() {
    EditorFixture editor;
    Pane *left = editor.pane("Memo1");
    left->setFocus();
    QTRY_VERIFY(left->hasFocus());
    // Alt+S opens the menu through its access key in the menu bar, although the key is sent to the
    // pane.
    QTest::keyClick(left, Qt::Key_S, Qt::AltModifier);
    QMenu *edit = editor.menu("Edit1");
    QTRY_VERIFY(edit->isVisible());
    fill(left);
    // The letter goes to the open menu, which takes an access key without Alt. The pane must not
    // receive it as text.
    const QStringList fired = firedItems(editor, [&] { QTest::keyClick(edit, Qt::Key_A); });
    QCOMPARE(fired, QStringList{"SelectAll1"});
    QTRY_VERIFY(!edit->isVisible());
    QCOMPARE(left->selectedText(), left->toPlainText());
}

void TestKeys::selectionShowsOnlyInTheFocusedPane() {
    EditorFixture editor;
    Pane *left = editor.pane("Memo1");
    left->setPlainText(QStringLiteral("selected text"));
    editor.pane("Memo2")->setFocus();
    QTRY_VERIFY(editor.pane("Memo2")->hasFocus());
    // The reference is taken while the other pane has the focus, the same state as in the next
    // comparison, so that only a visible selection could make a difference.
    const QImage unselected = left->viewport()->grab().toImage();
    editor.choose("SelectAll1");
    // Has to hold before the images are compared: with nothing selected they would be equal
    // anyway.
    QCOMPARE(left->selectedText(), QStringLiteral("selected text"));
    QCOMPARE(left->viewport()->grab().toImage(), unselected);

    left->setFocus();
    QTRY_VERIFY(left->hasFocus());
    // The selection made without the focus has to appear once the pane gets it.
    QVERIFY(left->viewport()->grab().toImage() != unselected);
}

DUALPAD_TEST_MAIN(TestKeys)
#include "test_keys.moc"
