/*
 * Checks the menus, the panes and the start state of a live editor window, built afresh as an
 * EditorFixture in each test. The menu tests turn a QMenu into plain strings through linesOf() and
 * compare them with data rows of object name, caption and shortcut, so a moved separator or a
 * changed key shows as a readable difference. The handler test picks a context item and its
 * menu-bar twin from the same starting text, selection and clipboard, and expects one result from
 * both. The remaining tests read window, font, focus and scroll bar properties directly.
 */
#include "WindowTest.h"

#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>

// The menu bar and the context menus as the user sees them, and the window's fixed parts.
class TestMenus : public WindowTest {
    Q_OBJECT

private slots:
    // Qt Test runs these slots in the order they are declared and calls a slot once for each row
    // that its "_data" twin adds, so a new table needs the same name with that ending to be picked
    // up.
    void menuBarShowsItsMenusInOrder();
    void menusShowTheirItems_data();
    void menusShowTheirItems();
    void contextItemsShareTheirCounterpartsHandlers_data();
    void contextItemsShareTheirCounterpartsHandlers();
    void windowHasItsFixedCaptionFontAndStartState();
    void panesScrollSidewaysAndNeverWrap();
};

namespace {

// One line of a menu as shown: "-" for a separator, else the caption and the shortcut text
// separated by a tab.
QStringList linesOf(const QMenu *menu) {
    // The object name is part of each line because captions repeat: the left and right file menus
    // read the same and only "New1" against "New2" tells them apart. An item without a shortcut
    // still ends in the tab, which is why the expected lines for the file menus end in "\t".
    QStringList lines;
    for (const QAction *action : menu->actions()) {
        if (action->isSeparator())
            lines << QStringLiteral("-");
        else
            lines << action->objectName() + QLatin1Char(' ') + action->text() + QLatin1Char('\t') +
                         action->shortcut().toString(QKeySequence::NativeText);
    }
    return lines;
}

} // namespace

void TestMenus::menuBarShowsItsMenusInOrder() {
    EditorFixture editor;
    QStringList titles;
    // Each entry of the bar has to own a menu, since menu() is null for a plain action and there
    // would be no object name to read.
    for (const QAction *top : editor.window().menuBar()->actions())
        titles << top->menu()->objectName() + QLatin1Char(' ') + top->text();
    // The extra parentheses keep the commas between the braces from being taken as further
    // arguments of the QCOMPARE macro.
    QCOMPARE(titles, (QStringList{"N1 ファイル(左)(&L)", "N2 ファイル(右)(&R)",
                                  "N3 ファイル(両方)(&F)", "Edit1 編集(左)(&S)", "N8 編集(右)(&M)",
                                  "N4 テクニカル編集(&T)", "Help1 ヘルプ(&H)"}));
}

// The menu bar's menus, then the panes' context menus.
void TestMenus::menusShowTheirItems_data() {
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("N1") << "N1"
                        << QStringList{"New1 新規作成(&N)\t", "Open1 開く(&O)\t",
                                       "Save1 上書き保存(&S)\t", "SaveAs1 名前を付けて保存(&A)\t"};
    QTest::newRow("N2") << "N2"
                        << QStringList{"New2 新規作成(&N)\t", "Open2 開く(&O)\t",
                                       "Save2 上書き保存(&S)\t", "SaveAs2 名前を付けて保存(&A)\t"};
    QTest::newRow("N3") << "N3"
                        << QStringList{"New3 新規作成(&N)\t",
                                       "Open3 開く(&O)\t",
                                       "Save3 上書き保存(&S)\t",
                                       "SaveAs3 名前を付けて保存(&A)\t",
                                       "-",
                                       "Exit1 終了(&X)\t"};
    QTest::newRow("Edit1") << "Edit1"
                           << QStringList{
                                  "Undo1 元に戻す(&U)\tCtrl+Z",       "-",
                                  "Cut1 切り取り(&T)\tCtrl+X",        "Copy1 コピー(&C)\tCtrl+C",
                                  "Paste1 貼り付け(&P)\tCtrl+V",      "-",
                                  "SelectAll1 すべて選択(&A)\tCtrl+A"};
    // The right pane's editing items use the left pane's letters with Ctrl+Alt instead of Ctrl:
    // Cut1 is Ctrl+X, Cut2 is Ctrl+Alt+X.
    QTest::newRow("N8") << "N8" << QStringList{"Undo2 元に戻す(&U)\tCtrl+Alt+Z",
                                               "-",
                                               "Cut2 切り取り(&T)\tCtrl+Alt+X",
                                               "Copy2 コピー(&C)\tCtrl+Alt+C",
                                               "Paste2 貼り付け(&P)\tCtrl+Alt+V",
                                               "-",
                                               "SelectAll2 すべて選択(&A)\tCtrl+Alt+A"};
    QTest::newRow("N4") << "N4"
                        << QStringList{"LToRCopy 左から右へコピー(&W)\tCtrl+Q",
                                       "RToLCopy 右から左へコピー(&X)\tCtrl+E",
                                       "-",
                                       "LToRCut 左から右へ移動(&Y)\tCtrl+W",
                                       "RToLCut 右から左へ移動(&Z)\tCtrl+R",
                                       "-",
                                       "BothPaste 両方に貼り付け(&B)\tCtrl+B",
                                       "-",
                                       "N19 左と右を連結して保存(&A)\tF12"};
    QTest::newRow("Help1") << "Help1"
                           << QStringList{"About1 バージョン情報(&A)\t", "-",
                                          "N24 ショートカットキーの注意(&S)\t",
                                          "N25 テクニカル編集(&T)\t"};
    // Captions in the context menus carry no access key such as "(&U)", but the shortcut text is
    // that of the menu-bar twin: Undo3 shows Ctrl+Z as Undo1 does. A single separator parts the
    // pane's own editing items from those that also reach the other pane.
    QTest::newRow("PopupMenu1") << "PopupMenu1"
                                << QStringList{
                                       "Undo3 元に戻す\tCtrl+Z",        "Cut3 切り取り\tCtrl+X",
                                       "Copy3 コピー\tCtrl+C",          "Paste3 貼り付け\tCtrl+V",
                                       "SelectAll3 すべて選択\tCtrl+A", "-",
                                       "N12 右へコピー\tCtrl+Q",        "N14 右へ移動\tCtrl+W",
                                       "N15 両方に貼り付け\tCtrl+B"};
    QTest::newRow("PopupMenu2") << "PopupMenu2"
                                << QStringList{"Undo4 元に戻す\tCtrl+Alt+Z",
                                               "Cut4 切り取り\tCtrl+Alt+X",
                                               "Copy4 コピー\tCtrl+Alt+C",
                                               "Paste4 貼り付け\tCtrl+Alt+V",
                                               "SelectAll4 すべて選択\tCtrl+Alt+A",
                                               "-",
                                               "N20 左へコピー\tCtrl+E",
                                               "N21 左へ移動\tCtrl+R",
                                               "N22 両方に貼り付け\tCtrl+B"};
}

void TestMenus::menusShowTheirItems() {
    QFETCH(QString, menu);
    QFETCH(QStringList, lines);
    EditorFixture editor;
    QCOMPARE(linesOf(editor.menu(qPrintable(menu))), lines);
}

// Each context item and its menu-bar twin, and what either leaves behind when each pane holds its
// name before "abc" with "emo1" or "emo2" selected and the clipboard holds "clip": "left text|
// right text|clipboard|left selection|right selection".
void TestMenus::contextItemsShareTheirCounterpartsHandlers_data() {
    QTest::addColumn<QString>("contextItem");
    QTest::addColumn<QString>("menuBarItem");
    QTest::addColumn<QString>("result");
    // The context item's name doubles as the row name, so it has to be unique within the table.
    const auto row = [](const char *context, const char *bar, const char *result) {
        QTest::newRow(context) << context << bar << result;
    };
    // Undo takes back the inserted name but not the "abc" set before it, so the left pane falls
    // from "Memo1abc" to "abc" and has no selection left. The right pane and the clipboard stay as
    // they were set up.
    row("Undo3", "Undo1", "abc|Memo2abc|clip||emo2");
    row("Cut3", "Cut1", "Mabc|Memo2abc|emo1||emo2");
    row("Copy3", "Copy1", "Memo1abc|Memo2abc|emo1|emo1|emo2");
    // Pasting replaces the selected "emo1": "M" + "clip" + "abc" gives "Mclipabc", with nothing
    // selected afterwards.
    row("Paste3", "Paste1", "Mclipabc|Memo2abc|clip||emo2");
    row("SelectAll3", "SelectAll1", "Memo1abc|Memo2abc|clip|Memo1abc|emo2");
    row("Undo4", "Undo2", "Memo1abc|abc|clip|emo1|");
    row("Cut4", "Cut2", "Memo1abc|Mabc|emo2|emo1|");
    row("Copy4", "Copy2", "Memo1abc|Memo2abc|emo2|emo1|emo2");
    row("Paste4", "Paste2", "Memo1abc|Mclipabc|clip|emo1|");
    row("SelectAll4", "SelectAll2", "Memo1abc|Memo2abc|clip|emo1|Memo2abc");
}

void TestMenus::contextItemsShareTheirCounterpartsHandlers() {
    QFETCH(QString, contextItem);
    QFETCH(QString, menuBarItem);
    QFETCH(QString, result);
    // Each of the two items gets its own window, so the second starts from the same text,
    // selection and undo history as the first and not from what the first left behind.
    for (const QString &item : {contextItem, menuBarItem}) {
        EditorFixture editor;
        for (const char *name : {"Memo1", "Memo2"}) {
            // The order of these three calls makes the starting state. Setting the text leaves the
            // cursor at 0, so the name goes in before "abc" and the cursor ends at 5; selecting
            // from there back to 1 marks "emo1" and leaves out the "M". Inserting the name as a
            // separate edit is also what gives Undo something to take back.
            editor.pane(name)->setPlainText(QStringLiteral("abc"));
            editor.pane(name)->insertPlainText(QString::fromLatin1(name));
            editor.pane(name)->setSelection(editor.pane(name)->cursorPosition(), 1);
        }
        // The clipboard belongs to the application and outlives the window, so it is set again in
        // every pass; a Cut or Copy from the pass before would otherwise still be on it.
        QGuiApplication::clipboard()->setText(QStringLiteral("clip"));
        editor.choose(qPrintable(item));
        const QStringList leftBehind = {
            editor.pane("Memo1")->toPlainText(), editor.pane("Memo2")->toPlainText(),
            QGuiApplication::clipboard()->text(), editor.pane("Memo1")->selectedText(),
            editor.pane("Memo2")->selectedText()};
        // Named, so that a failure tells which of the two it was.
        QCOMPARE(item + ": " + leftBehind.join(QLatin1Char('|')), item + ": " + result);
    }
}

void TestMenus::windowHasItsFixedCaptionFontAndStartState() {
    EditorFixture editor;
    QCOMPARE(editor.window().windowTitle(), QStringLiteral("ミルフェア"));
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("ミルフェア"));
    QVERIFY(!editor.window().windowIcon().isNull());
    for (const char *name : {"Memo1", "Memo2"}) {
        Pane *pane = editor.pane(name);
        // family() gives the family that was asked for, not the one the system found for it, so
        // this holds on machines without that font too.
        QCOMPARE(pane->font().family(), QStringLiteral("ＭＳ Ｐゴシック"));
        // pixelSize() is -1 for a font sized in points, so this also requires that the size was
        // set in pixels.
        QCOMPARE(pane->font().pixelSize(), 12);
        QVERIFY(pane->isVisible());
        QVERIFY(pane->bytes().isEmpty());
        QVERIFY(pane->filePath().isEmpty());
        QVERIFY(!pane->isModified());
        // Editable: a key types into it.
        QTest::keyClick(pane, Qt::Key_A);
        QCOMPARE(pane->toPlainText(), QStringLiteral("a"));
    }
    // The third pane must be out of the user's reach: hidden, and never taking the keyboard focus.
    Pane *buffer = editor.pane("Memo3");
    QVERIFY(!buffer->isVisible());
    QCOMPARE(buffer->focusPolicy(), Qt::NoFocus);
    QVERIFY(buffer->bytes().isEmpty());
    // QTest sends a key straight to the widget it is given, so the typing into Memo2 above moved
    // no focus, and Memo1 must still have the one it got at the start.
    QCOMPARE(QApplication::focusWidget(), editor.pane("Memo1"));
}

// A line far wider than the pane stays one line on one row, and the pane scrolls sideways to show
// the caret at its end.
void TestMenus::panesScrollSidewaysAndNeverWrap() {
    EditorFixture editor;
    const QString line(400, u'x');
    for (const char *name : {"Memo1", "Memo2"}) {
        Pane *pane = editor.pane(name);
        pane->setPlainText(line);
        QCOMPARE(pane->lineCount(), 1);
        QScrollBar *sideways = pane->horizontalScrollBar();
        // A maximum above 0 means that the line is wider than the view; without that the checks on
        // sideways movement below would prove nothing.
        QVERIFY(sideways->maximum() > 0);
        QCOMPARE(sideways->value(), 0);
        // End goes to the end of the row on screen, so in a wrapped pane the cursor would stop
        // short of position 400.
        QTest::keyClick(pane, Qt::Key_End);
        QCOMPARE(pane->cursorPosition(), line.size());
        QVERIFY(sideways->value() > 0);
        QVERIFY(pane->viewport()->rect().contains(pane->cursorRect()));
        // Position 0 and the position after the last character must share the same top edge; a
        // wrapped line would put the end on a lower row.
        QCOMPARE(pane->rectOf(line.size()).top(), pane->rectOf(0).top());
    }
}

DUALPAD_TEST_MAIN(TestMenus)
#include "test_menus.moc"
