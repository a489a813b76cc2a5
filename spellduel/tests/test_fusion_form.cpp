// The fusion buttons of the real battle window: click them, read the slots' captions and
// visibility.
#include "ScriptedRandom.h"
#include "SpellNames.h"
#include "Unit1.h"

#include <QTest>

namespace {

using namespace Spells;

const QString earlierCaption = QStringLiteral("前の呪文");
const QString endsHidden = QStringLiteral("(hidden, caption kept)");

const QStringList fusionButtons{"gattai1", "gattai2", "gattai3", "gattai4",
                                "gattai5", "gattai6", "gattai7", "theend"};
const QStringList fusedSlots{"ra1", "ra2", "ra3", "ra4", "ga1", "ga2", "ga3", "theend1"};

// Counts how often a widget is shown and hidden.
class VisibilityLog : public QObject {
public:
    QStringList changes;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Show)
            changes << QStringLiteral("show");
        if (event->type() == QEvent::Hide)
            changes << QStringLiteral("hide");
        return false;
    }
};

} // namespace

class TestFusionForm : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void press_data();
    void press();
    void threeBlankSpellsLeaveTheSlotHidden();
    void repeatedPresses();
    void checkedStateIsLeftAlone();
    void hiddenCheckedSlotComesBackChecked();

private:
    QRadioButton *option(const QString &name) { return form->findChild<QRadioButton *>(name); }
    void openWindow();
    void setBasicSlots(const QStringList &captions);
    void press(const QString &button);

    ScriptedRandom random;
    std::unique_ptr<TForm1> form;
};

void TestFusionForm::init() {
    openWindow();
}

void TestFusionForm::openWindow() {
    form = std::make_unique<TForm1>(random);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
}

void TestFusionForm::cleanup() {
    form.reset();
}

void TestFusionForm::setBasicSlots(const QStringList &captions) {
    for (int slot = 0; slot < 5; ++slot)
        option(QStringLiteral("waza%1").arg(slot + 1))->setText(captions.value(slot));
}

void TestFusionForm::press(const QString &button) {
    QTest::mouseClick(form->findChild<QPushButton *>(button), Qt::LeftButton);
}

void TestFusionForm::press_data() {
    QTest::addColumn<QStringList>("basicSlots");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("result"); // empty: the slot is left as it was

    const QStringList sequence{fire, thunder, ice, water, air};
    const QStringList results{"グラビ", "グラビ", "",          "ポイズ", "エレメンタルアタック",
                              "",       "",       "アルティマ"};
    for (int index = 0; index < fusionButtons.size(); ++index)
        QTest::addRow("elements, %s", qPrintable(fusionButtons[index]))
            << sequence << fusionButtons[index] << results[index];
    const QStringList blankResults{"", "", "", "", endsHidden, endsHidden, endsHidden, "ヲメガ"};
    for (int index = 0; index < fusionButtons.size(); ++index)
        QTest::addRow("five blank, %s", qPrintable(fusionButtons[index]))
            << QStringList(5, blank) << fusionButtons[index] << blankResults[index];

    QTest::newRow("own inputs only, empty") << QStringList{fire, "", ""} << "gattai2"
                                            << "";
    QTest::newRow("own inputs only, full")
        << QStringList{"", ice, ice} << "gattai2" << QStringLiteral("フリズラ");
    QTest::newRow("fourth pair") << QStringList{"", "", "", repair, thunder} << "gattai4"
                                 << QStringLiteral("ホーリ");
    QTest::newRow("reversed holy") << QStringList{"", "", "", thunder, repair} << "gattai4"
                                   << "";
    QTest::newRow("middle triple")
        << QStringList{"", thunder, thunder, thunder, ""} << "gattai6" << QStringLiteral("サダガ");
    QTest::newRow("last triple") << QStringList{"", "", water, water, water} << "gattai7"
                                 << QStringLiteral("ウォタガ");
    QTest::newRow("reversed elements") << QStringList{ice, thunder, fire} << "gattai5"
                                       << "";
    QTest::newRow("repair in the sequence")
        << QStringList{fire, thunder, ice, repair, air} << "theend"
        << "";
}

// Every press must give the same result whatever the slot showed before, and touch no other
// fused slot.
void TestFusionForm::press() {
    QFETCH(QStringList, basicSlots);
    QFETCH(QString, button);
    QFETCH(QString, result);
    const QString written = fusedSlots[fusionButtons.indexOf(button)];
    for (bool shownBefore : {false, true}) {
        openWindow();
        setBasicSlots(basicSlots);
        option(written)->setText(earlierCaption);
        option(written)->setVisible(shownBefore);
        press(button);
        for (const QString &name : fusedSlots) {
            QRadioButton *slot = option(name);
            if (name != written) {
                QVERIFY2(slot->isHidden() && slot->text().isEmpty(), qPrintable(name));
            } else if (result.isEmpty()) {
                QCOMPARE(slot->text(), earlierCaption);
                QCOMPARE(slot->isVisible(), shownBefore);
            } else if (result == endsHidden) {
                QCOMPARE(slot->text(), earlierCaption);
                QVERIFY(slot->isHidden());
            } else {
                QCOMPARE(slot->text(), result);
                QVERIFY(slot->isVisible());
            }
        }
        for (int slot = 0; slot < 5; ++slot)
            QCOMPARE(option(QStringLiteral("waza%1").arg(slot + 1))->text(),
                     basicSlots.value(slot));
    }
}

void TestFusionForm::threeBlankSpellsLeaveTheSlotHidden() {
    setBasicSlots(QStringList(5, blank));
    VisibilityLog log;
    form->ga1->installEventFilter(&log);
    press("gattai5");
    QCOMPARE(log.changes, QStringList({"show", "hide"}));
    QVERIFY(form->ga1->isHidden());
    QCOMPARE(form->ga1->text(), QString());
}

void TestFusionForm::repeatedPresses() {
    setBasicSlots({fire, fire});
    for (int time = 0; time < 3; ++time) {
        press("gattai1");
        QCOMPARE(form->ra1->text(), QStringLiteral("ファヤラ"));
        QVERIFY(form->ra1->isVisible());
    }
    // An input filled since an earlier press gives the result for the new pair.
    press("gattai2");
    QVERIFY(form->ra2->isHidden());
    form->waza3->setText(thunder);
    press("gattai2");
    QCOMPARE(form->ra2->text(), QStringLiteral("グラビ"));
    QVERIFY(form->ra2->isVisible());
}

void TestFusionForm::checkedStateIsLeftAlone() {
    setBasicSlots({water, air, air, air, air});
    for (const QString &button : fusionButtons)
        press(button);
    QVERIFY(form->kougeki->isChecked());

    QTest::mouseClick(form->ra1, Qt::LeftButton);
    QVERIFY(form->ra1->isChecked());
    for (const QString &button : fusionButtons)
        press(button);
    QVERIFY(form->ra1->isChecked());
    QVERIFY(!form->kougeki->isChecked());
    for (const QString &name : {"ra2", "ra3", "ra4", "ga2", "ga3"})
        QVERIFY2(option(name)->isVisible() && !option(name)->isChecked(), qPrintable(name));
}

void TestFusionForm::hiddenCheckedSlotComesBackChecked() {
    setBasicSlots({repair, repair, repair});
    press("gattai5");
    QTest::mouseClick(form->ga1, Qt::LeftButton);
    QVERIFY(form->ga1->isChecked());
    random.push({9}); // the opponent does nothing
    press("action");
    QVERIFY(form->ga1->isHidden());
    setBasicSlots({repair, repair, repair});
    press("gattai5");
    QVERIFY(form->ga1->isVisible());
    QVERIFY(form->ga1->isChecked());
    QCOMPARE(form->ga1->text(), QStringLiteral("リペルガ"));
}

QTEST_MAIN(TestFusionForm)
#include "test_fusion_form.moc"
