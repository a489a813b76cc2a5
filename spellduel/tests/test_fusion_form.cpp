// The fusion buttons of the real battle window: click them, read the slots' captions and
// visibility.
#include "SpellNames.h"
#include "WindowTest.h"

#include <QTest>

namespace {

using namespace Spells;

// Matches no expected result, so a slot that still reads this was not written to.
const QString earlierCaption = QStringLiteral("前の呪文");
// A marker for the result column, not a caption: press() compares against it to tell "hidden by
// the press" from "left as it was".
const QString endsHidden = QStringLiteral("(hidden, caption kept)");

// Runs parallel to fusedSlots: the button at an index writes the slot at the same index, as
// gattai5 and ga1 at index 4. Change both lists together.
const QStringList fusionButtons{"gattai1", "gattai2", "gattai3", "gattai4",
                                "gattai5", "gattai6", "gattai7", "theend"};
const QStringList fusedSlots{"ra1", "ra2", "ra3", "ra4", "ga1", "ga2", "ga3", "theend1"};

// Counts how often a widget is shown and hidden.
class VisibilityLog : public QObject {
public:
    QStringList changes;

protected:
    // Returning false passes the event on, so the widget still reacts as usual while being
    // watched.
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Show)
            changes << QStringLiteral("show");
        if (event->type() == QEvent::Hide)
            changes << QStringLiteral("hide");
        return false;
    }
};

// Overwrites all five slots. value() gives an empty string past the end of the list, so {fire,
// fire} also empties slots 3 to 5.
void setBasicSlots(FormFixture &fixture, const QStringList &captions) {
    for (int slot = 0; slot < 5; ++slot)
        fixture.option(QStringLiteral("waza%1").arg(slot + 1))->setText(captions.value(slot));
}

void pressButton(FormFixture &fixture, const QString &button) {
    QTest::mouseClick(fixture.window().findChild<QPushButton *>(button), Qt::LeftButton);
}

} // namespace

class TestFusionForm : public WindowTest {
    Q_OBJECT
private slots:
    void press_data();
    void press();
    void threeBlankSpellsLeaveTheSlotHidden();
    void repeatedPresses();
    void checkedStateIsLeftAlone();
    void hiddenCheckedSlotComesBackChecked();
};

void TestFusionForm::press_data() {
    QTest::addColumn<QStringList>("basicSlots");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("result"); // empty: the slot is left as it was

    // One filling serves all eight buttons because their inputs overlap. Pairs read slots 1-2,
    // 2-3, 3-4 and 4-5, triples 1-3, 2-4 and 3-5, and "theend" all five. So gattai3 sees ice and
    // water, which do not fuse, while gattai4 sees water and air and gives ポイズ.
    const QStringList sequence{fire, thunder, ice, water, air};
    const QStringList results{"グラビ", "グラビ", "",          "ポイズ", "エレメンタルアタック",
                              "",       "",       "アルティマ"};
    for (int index = 0; index < fusionButtons.size(); ++index)
        QTest::addRow("elements, %s", qPrintable(fusionButtons[index]))
            << sequence << fusionButtons[index] << results[index];
    // The blank spell is a caption of its own, unlike an empty slot. Two of them do nothing, three
    // hide the fused slot, and five make a final spell.
    const QStringList blankResults{"", "", "", "", endsHidden, endsHidden, endsHidden, "ヲメガ"};
    for (int index = 0; index < fusionButtons.size(); ++index)
        QTest::addRow("five blank, %s", qPrintable(fusionButtons[index]))
            << QStringList(5, blank) << fusionButtons[index] << blankResults[index];

    // The filled slot 1 is not an input of gattai2, which reads the empty slots 2 and 3.
    QTest::newRow("own inputs only, empty") << QStringList{fire, "", ""} << "gattai2"
                                            << "";
    QTest::newRow("own inputs only, full")
        << QStringList{"", ice, ice} << "gattai2" << QStringLiteral("フリズラ");
    QTest::newRow("fourth pair") << QStringList{"", "", "", repair, thunder} << "gattai4"
                                 << QStringLiteral("ホーリ");
    // Order counts: repair above thunder fuses in the row before, thunder above repair does not.
    QTest::newRow("reversed holy") << QStringList{"", "", "", thunder, repair} << "gattai4"
                                   << "";
    QTest::newRow("middle triple")
        << QStringList{"", thunder, thunder, thunder, ""} << "gattai6" << QStringLiteral("サダガ");
    QTest::newRow("last triple") << QStringList{"", "", water, water, water} << "gattai7"
                                 << QStringLiteral("ウォタガ");
    QTest::newRow("reversed elements") << QStringList{ice, thunder, fire} << "gattai5"
                                       << "";
    // Differs from the full element sequence only in slot 4, where repair replaces water; one
    // wrong input is enough to stop the final fusion.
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
    // Each pass builds its own window, so nothing from the hidden case leaks into the shown one.
    for (bool shownBefore : {false, true}) {
        FormFixture fixture;
        QVERIFY(fixture.show());
        setBasicSlots(fixture, basicSlots);
        // The window is already shown at this point, which isVisible() below relies on: a child of
        // a hidden window never counts as visible.
        fixture.option(written)->setText(earlierCaption);
        fixture.option(written)->setVisible(shownBefore);
        pressButton(fixture, button);
        for (const QString &name : fusedSlots) {
            QRadioButton *slot = fixture.option(name);
            if (name != written) {
                // The other fused slots start out hidden and without a caption, so any write to
                // them would show here.
                QVERIFY2(slot->isHidden() && slot->text().isEmpty(), qPrintable(name));
            } else if (result.isEmpty()) {
                QCOMPARE(slot->text(), earlierCaption);
                QCOMPARE(slot->isVisible(), shownBefore);
            } else if (result == endsHidden) {
                QCOMPARE(slot->text(), earlierCaption);
                // The pass with shownBefore true is the telling one, since there the press itself
                // has to hide the slot.
                QVERIFY(slot->isHidden());
            } else {
                QCOMPARE(slot->text(), result);
                QVERIFY(slot->isVisible());
            }
        }
        // Fusing does not use up its inputs. Lists shorter than five compare as empty here,
        // matching what setBasicSlots() wrote.
        for (int slot = 0; slot < 5; ++slot)
            QCOMPARE(fixture.option(QStringLiteral("waza%1").arg(slot + 1))->text(),
                     basicSlots.value(slot));
    }
}

void TestFusionForm::threeBlankSpellsLeaveTheSlotHidden() {
    FormFixture fixture;
    QVERIFY(fixture.show());
    setBasicSlots(fixture, QStringList(5, blank));
    // Declared after the fixture and so destroyed first, which also removes the filter before the
    // window goes away.
    VisibilityLog log;
    fixture.option("ga1")->installEventFilter(&log);
    pressButton(fixture, "gattai5");
    // The slot is hidden before and after, so only the event log can tell this press from one that
    // did nothing. The window has to be shown first, or the child would get no show event.
    QCOMPARE(log.changes, QStringList({"show", "hide"}));
    QVERIFY(fixture.option("ga1")->isHidden());
    // No caption was set along the way: the slot still has the empty one it started with.
    QCOMPARE(fixture.option("ga1")->text(), QString());
}

void TestFusionForm::repeatedPresses() {
    FormFixture fixture;
    QVERIFY(fixture.show());
    setBasicSlots(fixture, {fire, fire});
    for (int time = 0; time < 3; ++time) {
        pressButton(fixture, "gattai1");
        QCOMPARE(fixture.option("ra1")->text(), QStringLiteral("ファヤラ"));
        QVERIFY(fixture.option("ra1")->isVisible());
    }
    // An input filled since an earlier press gives the result for the new pair.
    pressButton(fixture, "gattai2");
    // Slot 3 is still empty, so fire above nothing gives no result. Once thunder is put there, the
    // same button yields グラビ, so inputs are read at each press.
    QVERIFY(fixture.option("ra2")->isHidden());
    fixture.option("waza3")->setText(thunder);
    pressButton(fixture, "gattai2");
    QCOMPARE(fixture.option("ra2")->text(), QStringLiteral("グラビ"));
    QVERIFY(fixture.option("ra2")->isVisible());
}

void TestFusionForm::checkedStateIsLeftAlone() {
    FormFixture fixture;
    QVERIFY(fixture.show());
    // This filling makes six fusions: water and air for ra1, pairs of air for ra2 to ra4, and
    // triples of air for ga2 and ga3. The triple starting with water and the five together give
    // nothing, so ga1 and theend1 stay out of the list below.
    setBasicSlots(fixture, {water, air, air, air, air});
    for (const QString &button : fusionButtons)
        pressButton(fixture, button);
    QVERIFY(fixture.option("kougeki")->isChecked());

    QTest::mouseClick(fixture.option("ra1"), Qt::LeftButton);
    QVERIFY(fixture.option("ra1")->isChecked());
    // The second round also presses gattai1 again, whose slot is now the checked one; rewriting
    // its caption must not clear the check.
    for (const QString &button : fusionButtons)
        pressButton(fixture, button);
    QVERIFY(fixture.option("ra1")->isChecked());
    QVERIFY(!fixture.option("kougeki")->isChecked());
    for (const QString &name : {"ra2", "ra3", "ra4", "ga2", "ga3"})
        QVERIFY2(fixture.option(name)->isVisible() && !fixture.option(name)->isChecked(),
                 qPrintable(name));
}

void TestFusionForm::hiddenCheckedSlotComesBackChecked() {
    FormFixture fixture;
    QVERIFY(fixture.show());
    setBasicSlots(fixture, {repair, repair, repair});
    pressButton(fixture, "gattai5");
    QTest::mouseClick(fixture.option("ga1"), Qt::LeftButton);
    QVERIFY(fixture.option("ga1")->isChecked());
    fixture.random.push({9}); // the opponent does nothing
    pressButton(fixture, "action");
    // The turn hides the fused slot but leaves its check in place, which the later isChecked()
    // shows without another click.
    QVERIFY(fixture.option("ga1")->isHidden());
    // Fills the inputs again, so the second fusion does not depend on what the turn left in them.
    setBasicSlots(fixture, {repair, repair, repair});
    pressButton(fixture, "gattai5");
    QVERIFY(fixture.option("ga1")->isVisible());
    QVERIFY(fixture.option("ga1")->isChecked());
    QCOMPARE(fixture.option("ga1")->text(), QStringLiteral("リペルガ"));
}

SPELLDUEL_TEST_MAIN(TestFusionForm)
#include "test_fusion_form.moc"
