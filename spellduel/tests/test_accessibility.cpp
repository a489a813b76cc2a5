// The battle window as a screen reader reads it: over the AT-SPI accessibility bus, from
// another process, while the window runs here. The test runs itself inside a private session
// bus, so it needs no desktop session.
#include "WindowTest.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace {

struct ReadNode {
    QString role;
    QString name;
    QString description;
    QString text;
    QStringList states;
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
        tree.append({node["role"].toString(), node["name"].toString(),
                     node["description"].toString(), node["text"].toString(),
                     node["states"].toVariant().toStringList()});
    }
    return tree;
}

// The object kinds the window's controls appear as; containers and the hidden circle are
// left out, so the list is the controls in their creation order.
QList<ReadNode> controlsOf(const QList<ReadNode> &tree) {
    static const QStringList controlRoles = {"image", "label", "radio button", "push button",
                                             "text"};
    QList<ReadNode> controls;
    std::copy_if(tree.begin(), tree.end(), std::back_inserter(controls),
                 [](const ReadNode &node) { return controlRoles.contains(node.role); });
    return controls;
}

struct Expected {
    const char *control;
    const char *role;
    const char *name;
    const char *description;
};

// Names are what a sighted player reads on the control; descriptions say what the control is
// where its text alone does not (empty slots, bare numbers, unlabelled lines, the picture).
const Expected expectedControls[] = {
    {"iruiru", "image", "", "イルイルの絵"},
    {"Label1", "label", "お前のHP", ""},
    {"Label2", "label", "イルイルのHP", ""},
    {"k", "label", "回勝ち抜き", ""},
    {"waza1", "radio button", "", "魔法スロット 1"},
    {"waza2", "radio button", "", "魔法スロット 2"},
    {"waza3", "radio button", "", "魔法スロット 3"},
    {"mahou", "push button", "魔法の追加", "空いている選択肢に魔法を追加します"},
    {"gattai1", "push button", "合体", "上と真ん中を合体させます。"},
    {"ra1", "radio button", "", "合体スロット 1"},
    {"ra2", "radio button", "", "合体スロット 2"},
    {"gattai2", "push button", "合体", "真ん中と下を合体させます"},
    {"gattai5", "push button", "究極合体", "3つの魔法を合体させます"},
    {"ga1", "radio button", "", "究極合体スロット 1"},
    {"kougeki", "radio button", "攻撃(魔法は全部捨てます)", ""},
    {"action", "push button", "実行する", "攻撃か魔法を選んだ後押してください"},
    {"omae1", "text", "", "お前の行動"},
    {"omae2", "text", "", "お前の行動の効果"},
    {"iru1", "text", "", "イルイルの行動"},
    {"iru2", "text", "", "イルイルの行動の効果"},
    {"omaehp", "text", "", "お前のHP"},
    {"iruhp", "text", "", "イルイルのHP"},
    {"katinuki", "text", "", "勝ち抜き数"},
    {"waza4", "radio button", "", "魔法スロット 4"},
    {"waza5", "radio button", "", "魔法スロット 5"},
    {"ra3", "radio button", "", "合体スロット 3"},
    {"ra4", "radio button", "", "合体スロット 4"},
    {"ga2", "radio button", "", "究極合体スロット 2"},
    {"ga3", "radio button", "", "究極合体スロット 3"},
    {"gattai3", "push button", "合体", "魔法スロット 3 と 4 を合体させます"},
    {"gattai4", "push button", "合体", "魔法スロット 4 と 5 を合体させます"},
    {"gattai6", "push button", "究極合体", "魔法スロット 2 から 4 を合体させます"},
    {"gattai7", "push button", "究極合体", "魔法スロット 3 から 5 を合体させます"},
    {"theend", "push button", "最終究極合体", "5つの魔法を合体させます"},
    {"theend1", "radio button", "", "最終究極合体スロット"},
};

// What the reader got must be what the player sees now: each control's caption or text, its
// visibility, and the checked option.
void compareWithTheWindow(const FormFixture &fixture, const QList<ReadNode> &controls) {
    QCOMPARE(controls.size(), qsizetype(std::size(expectedControls)));
    for (qsizetype index = 0; index < controls.size(); ++index) {
        const Expected &expected = expectedControls[index];
        const ReadNode &read = controls[index];
        QWidget *widget = fixture.window().findChild<QWidget *>(expected.control);
        const QByteArray where = QByteArray(expected.control) + ": ";
        QVERIFY2(read.role == QLatin1String(expected.role), where + read.role.toUtf8());
        QVERIFY2(read.description == QString::fromUtf8(expected.description),
                 where + read.description.toUtf8());
        QString shownText;
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            shownText = button->text();
        else if (auto *label = qobject_cast<QLabel *>(widget))
            shownText = label->text();
        if (auto *field = qobject_cast<QLineEdit *>(widget))
            QVERIFY2(read.text == field->text() && read.name.isEmpty(), where + read.text.toUtf8());
        else
            QVERIFY2(read.name == shownText, where + read.name.toUtf8());
        QVERIFY2(read.states.contains("showing") == widget->isVisible(), where + "showing");
        if (auto *option = qobject_cast<QRadioButton *>(widget))
            QVERIFY2(read.states.contains("checked") == option->isChecked(), where + "checked");
    }
}

} // namespace

class TestAccessibility : public WindowTest {
    Q_OBJECT

private slots:
    void everyControlIsReadWithWhatItIs();
    void namesAndStatesFollowTheGame();
};

void TestAccessibility::everyControlIsReadWithWhatItIs() {
    FormFixture fixture;
    QVERIFY(fixture.show());
    const QList<ReadNode> tree = readTree();
    QVERIFY(tree.size() > 2);
    QCOMPARE(tree[0].role, QStringLiteral("application"));
    QCOMPARE(tree[1].role, QStringLiteral("frame"));
    QCOMPARE(tree[1].name, QStringLiteral("ソルベリカ"));
    const QList<ReadNode> controls = controlsOf(tree);
    compareWithTheWindow(fixture, controls);
    // The fixed names, straight from the table: a label or caption read wrongly fails here too.
    for (qsizetype index = 0; index < controls.size(); ++index)
        QCOMPARE(controls[index].name, QString::fromUtf8(expectedControls[index].name));
    for (const ReadNode &read : controls) {
        if (read.role == QLatin1String("push button") || read.role == QLatin1String("radio button"))
            QVERIFY(read.states.contains("focusable"));
    }
}

void TestAccessibility::namesAndStatesFollowTheGame() {
    // Draw ファヤ, サダー, フリズ, ウォタ, エアル, which the final fusion turns into a shown slot.
    FormFixture fixture;
    QVERIFY(fixture.show());
    fixture.random.push({0, 1, 2, 5, 6});
    QTest::mouseClick(fixture.button("mahou"), Qt::LeftButton);
    QTest::mouseClick(fixture.button("theend"), Qt::LeftButton);
    QTest::mouseClick(fixture.option("waza2"), Qt::LeftButton);
    QVERIFY(fixture.option("theend1")->isVisible());
    QVERIFY(fixture.option("waza2")->isChecked());
    compareWithTheWindow(fixture, controlsOf(readTree()));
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
