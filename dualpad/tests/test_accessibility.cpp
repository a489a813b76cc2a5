// The editor as a screen reader reads it: over the AT-SPI accessibility bus, from another
// process, while the window runs here. The test runs itself inside a private session bus, so
// it needs no desktop session.
#include "ModalAnswerer.h"
#include "Unit2.h"
#include "WindowTest.h"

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
#include <unistd.h>
#include <vector>

namespace {

struct ReadNode {
    int depth = 0;
    QString role;
    QString name;
    QString description;
    QString text;
    QStringList states;
    QStringList keys;

    bool showing() const { return states.contains(QLatin1String("showing")); }
};

// Every object of the program's tree, as the reader printed them, from the application down.
QList<ReadNode> readTree() {
    QProcess reader;
    reader.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QSignalSpy finished(&reader, &QProcess::finished);
    reader.start(QStringLiteral("/usr/bin/python3"),
                 {QFINDTESTDATA("../../scripts/accessibility_tree.py"),
                  QString::number(QCoreApplication::applicationPid())});
    // The reader's questions are answered by this event loop, so wait by spinning it.
    if (!finished.wait(60000) || reader.exitCode() != 0)
        return {};
    QList<ReadNode> tree;
    for (const QByteArray &line : reader.readAllStandardOutput().trimmed().split('\n')) {
        const QJsonObject node = QJsonDocument::fromJson(line).object();
        tree.append({node["depth"].toInt(), node["role"].toString(), node["name"].toString(),
                     node["description"].toString(), node["text"].toString(),
                     node["states"].toVariant().toStringList(),
                     node["keys"].toVariant().toStringList()});
    }
    return tree;
}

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
    bool read = false;
    QObject lifetime; // the reading never outlives this function
    QTimer::singleShot(0, &lifetime, [&] {
        if (QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; })) {
            tree = readTree();
            QApplication::activeModalWidget()->close();
        }
        read = true;
    });
    open();
    return QTest::qWaitFor([&] { return read; }, 90000) ? tree : QList<ReadNode>();
}

// Names of the menu entries that gain the focus, as a screen reader hears them while the user
// moves through a menu that is not part of the window's tree.
class FocusFollower {
public:
    FocusFollower() {
        reader.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        reader.start(QStringLiteral("/usr/bin/python3"),
                     {QFINDTESTDATA("../../scripts/accessibility_tree.py"), "--focus",
                      QString::number(QCoreApplication::applicationPid())});
        ready = QTest::qWaitFor([this] { return reader.canReadLine(); }, 30000) &&
                reader.readLine().trimmed() == "ready";
        // The program learns of the new listener through the bus; give that a moment.
        QTest::qWait(500);
    }
    ~FocusFollower() {
        reader.kill();
        reader.waitForFinished();
    }

    bool isReady() const { return ready; }
    // The entries focused so far, each with the role of what holds it.
    QStringList focusedMenuEntries() {
        while (reader.canReadLine()) {
            const QJsonObject node = QJsonDocument::fromJson(reader.readLine()).object();
            if (node["role"].toString() == QLatin1String("menu item"))
                entries << node["parent"].toString() + ": " + node["name"].toString();
        }
        return entries;
    }

private:
    QProcess reader;
    bool ready = false;
    QStringList entries;
};

// What a sighted user reads on a menu entry: its caption with the mnemonic marker taken out.
QString readCaption(const QAction *action) {
    return QString(action->text()).remove(QLatin1Char('&'));
}

// The menu entries as the reader should meet them: each top-level menu, then its entries.
QStringList expectedMenuEntries(const QMenuBar *menuBar) {
    QStringList entries;
    for (const QAction *top : menuBar->actions()) {
        entries << readCaption(top);
        for (const QAction *item : top->menu()->actions())
            entries << (item->isSeparator() ? QStringLiteral("separator") : readCaption(item));
    }
    return entries;
}

QStringList readMenuEntries(const QList<ReadNode> &tree) {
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

class TestAccessibility : public WindowTest {
    Q_OBJECT

private slots:
    void windowAndPanesSayWhatTheyAre();
    void paneDescriptionIsItsFilePath();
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
    QVERIFY(tree.size() > 2);
    QCOMPARE(tree[1].role, QStringLiteral("frame"));
    QCOMPARE(tree[1].name, QStringLiteral("ミルフェア"));
    // Left pane, hidden joining buffer, right pane, in the window's order.
    const QList<ReadNode> texts = withRole(tree, QStringLiteral("text"));
    QCOMPARE(texts.size(), 3);
    QCOMPARE(texts[0].name, QStringLiteral("左のペイン"));
    QCOMPARE(texts[0].text, QStringLiteral("left text"));
    QVERIFY(texts[0].showing() && texts[0].states.contains("focusable"));
    QVERIFY(!texts[1].showing());
    QCOMPARE(texts[2].name, QStringLiteral("右のペイン"));
    QCOMPARE(texts[2].text, QStringLiteral("right text"));
    QVERIFY(texts[2].showing() && texts[2].states.contains("focusable"));
    for (const ReadNode &pane : {texts[0], texts[2]})
        QVERIFY(pane.description.isEmpty()); // a new pane has no file
}

void TestAccessibility::paneDescriptionIsItsFilePath() {
    EditorFixture fixture;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("memo.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("left\r\n") == 6);
    file.close();
    ModalAnswerer answerer;
    answerer.acceptPath(path);
    fixture.choose("Open1");
    QCOMPARE(answerer.pendingAnswers(), 0);
    const QList<ReadNode> texts = withRole(readTree(), QStringLiteral("text"));
    QCOMPARE(texts.size(), 3);
    QCOMPARE(texts[0].name, QStringLiteral("左のペイン"));
    QCOMPARE(texts[0].description, fixture.pane("Memo1")->filePath());
    QVERIFY(texts[0].description.endsWith(QStringLiteral("memo.txt")));
    QVERIFY(texts[2].description.isEmpty());
}

void TestAccessibility::everyMenuEntryIsReadWithItsKeys() {
    EditorFixture fixture;
    const QList<ReadNode> tree = readTree();
    QCOMPARE(readMenuEntries(tree), expectedMenuEntries(fixture.window().menuBar()));
    // An entry with a shortcut key offers it to the reader; the others offer their mnemonic.
    QHash<QString, QStringList> keysByEntry;
    for (const ReadNode &node : withRole(tree, QStringLiteral("menu item")))
        keysByEntry[node.name] << node.keys.value(0);
    const auto keysOf = [&](const char *name) {
        return keysByEntry.value(QString::fromUtf8(name));
    };
    QCOMPARE(keysOf("元に戻す(U)"), QStringList({"Ctrl+Z", "Ctrl+Alt+Z"}));
    QCOMPARE(keysOf("ファイル(左)(L)"), QStringList({"Alt+L"}));
    for (const QAction *top : fixture.window().menuBar()->actions()) {
        for (const QAction *item : top->menu()->actions()) {
            if (!item->shortcut().isEmpty())
                QVERIFY2(keysByEntry.value(readCaption(item)).contains(item->shortcut().toString()),
                         qPrintable(item->objectName()));
        }
    }
}

// Qt keeps popup menus out of the window's tree; a screen reader follows them by the focus.
void TestAccessibility::contextMenuIsReadAsTheFocusMovesThroughIt() {
    EditorFixture fixture;
    FocusFollower follower;
    QVERIFY(follower.isReady());
    Pane *left = fixture.pane("Memo1");
    QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(10, 10),
                              left->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(left, &request);
    QMenu *contextMenu = fixture.menu("PopupMenu1");
    QVERIFY(QTest::qWaitForWindowExposed(contextMenu));
    QStringList expected;
    for (const QAction *item : contextMenu->actions()) {
        if (!item->isSeparator())
            expected << "popup menu: " + readCaption(item);
    }
    for (qsizetype step = 0; step < expected.size(); ++step)
        QTest::keyClick(contextMenu, Qt::Key_Down);
    QTRY_COMPARE(follower.focusedMenuEntries(), expected);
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
    const auto box = std::find_if(tree.begin(), noteNode, [](const ReadNode &node) {
        return node.role == "alert" || node.role == "dialog";
    });
    QVERIFY(box != noteNode);
    QCOMPARE(box->name, QStringLiteral("ミルフェア"));
    const QList<ReadNode> buttons = withRole(QList<ReadNode>(box, tree.end()), "push button");
    QCOMPARE(buttons.size(), 1);
    QCOMPARE(buttons[0].name, QStringLiteral("OK"));
}

int main(int argc, char *argv[]) {
    // A private session bus: the accessibility bus is started on demand inside it.
    if (!qEnvironmentVariableIsSet("ACCESSIBILITY_TEST_BUS")) {
        setenv("ACCESSIBILITY_TEST_BUS", "1", 1);
        std::vector<char *> command = {const_cast<char *>("dbus-run-session"),
                                       const_cast<char *>("--")};
        command.insert(command.end(), argv, argv + argc);
        command.push_back(nullptr);
        execvp(command[0], command.data());
        perror("dbus-run-session");
        return 1;
    }
    setenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", 1);
    return runWindowTest<TestAccessibility>(argc, argv);
}

#include "test_accessibility.moc"
