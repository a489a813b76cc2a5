// The fusion rule lists against the outcome tables, on a slot double that records every call.
#include "Fusion.h"
#include "SpellNames.h"

#include <QTest>

namespace {

using namespace Spells;

const QString empty;

// Everything a basic slot can hold: the seven names in drawing order, then empty.
const QStringList basicContents{fire, thunder, ice, repair, blank, water, air, empty};

// Every RecordingSlot starts with this caption, so finding it afterwards means that setCaption()
// did not change it.
const QString earlierCaption = QStringLiteral("前の呪文");

// Keeps both the resulting state and the ordered list of calls. The state alone would miss a show
// followed by a hide, or a call that sets what was already there.
class RecordingSlot : public FusionSlot {
public:
    RecordingSlot(bool shown)
        : shown(shown) {}
    void setCaption(const QString &text) override {
        caption = text;
        calls << QStringLiteral("caption ") + text;
    }
    void show() override {
        shown = true;
        calls << QStringLiteral("show");
    }
    void hide() override {
        shown = false;
        calls << QStringLiteral("hide");
    }

    QString caption = earlierCaption;
    bool shown;
    QStringList calls;
};

// What one press leaves in the slot: a caption shown, the slot hidden with its caption
// untouched, or nothing changed at all.
struct Outcome {
    // The default matters: an Outcome made with no arguments means "nothing happens". The caption
    // is compared only for Shows.
    enum Kind { Shows, EndsHidden, Unchanged } kind = Unchanged;
    QString caption;
};

QString describe(const QStringList &inputs) {
    QStringList shown;
    // Spells out empty inputs so that row names stay readable, as in "ファヤ/(empty)".
    for (const QString &input : inputs)
        shown << (input.isEmpty() ? QStringLiteral("(empty)") : input);
    return shown.join(QLatin1Char('/'));
}

// The slot must end the same way whether it was hidden or shown before the press.
void checkOutcome(const FusionRules &rules, const QStringList &inputs, const Outcome &expected) {
    for (bool shownBefore : {false, true}) {
        RecordingSlot slot(shownBefore);
        applyFusionRules(rules, inputs, slot);
        // Held in a variable because QVERIFY2 takes a plain char pointer, which must stay valid
        // while the check runs.
        const QByteArray where =
            (describe(inputs) + (shownBefore ? " (shown before)" : " (hidden before)") +
             " calls: " + slot.calls.join(QStringLiteral(", ")))
                .toUtf8();
        switch (expected.kind) {
        case Outcome::Shows:
            QVERIFY2(slot.shown && slot.caption == expected.caption, where.constData());
            break;
        case Outcome::EndsHidden:
            // With the slot hidden beforehand this would also pass if no rule applied; the pass
            // that starts shown proves the hiding.
            QVERIFY2(!slot.shown && slot.caption == earlierCaption, where.constData());
            break;
        case Outcome::Unchanged:
            // Stricter than comparing states: even a call that changes nothing counts as a
            // failure.
            QVERIFY2(slot.calls.isEmpty(), where.constData());
            break;
        }
    }
}

Outcome shows(const char *caption) {
    return {Outcome::Shows, QString::fromUtf8(caption)};
}
const Outcome unchanged{};

} // namespace

// Lets Outcome be a column of test data. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Outcome)

class TestFusionRules : public QObject {
    Q_OBJECT
private slots:
    void pairTable_data();
    void pairTable();
    void tripleTable_data();
    void tripleTable();
    void threeBlankSpellsShowThenHide();
    void finalTable();
};

void TestFusionRules::pairTable_data() {
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<Outcome>("expected");
    // Rows: the upper input, columns: the lower input, both in the order of basicContents.
    const Outcome _ = unchanged;
    // The table is not symmetric. Row repair, column fire gives ホーリ, but row fire, column repair
    // gives nothing; likewise water above air gives ポイズ and air above water nothing.
    const std::vector<std::vector<Outcome>> table{
        {shows("ファヤラ"), shows("グラビ"), shows("グラビ"), _, _, _, _, _},
        {shows("グラビ"), shows("サダラ"), shows("グラビ"), _, _, _, _, _},
        {shows("グラビ"), shows("グラビ"), shows("フリズラ"), _, _, _, _, _},
        {shows("ホーリ"), shows("ホーリ"), shows("ホーリ"), shows("リペルラ"), _, _, _, _},
        {_, _, _, _, _, _, _, _},
        {_, _, _, _, _, shows("ウォタラ"), shows("ポイズ"), _},
        {_, _, _, _, _, _, shows("エアルラ"), _},
        {_, _, _, _, _, _, _, _},
    };
    for (int upper = 0; upper < 8; ++upper) {
        for (int lower = 0; lower < 8; ++lower) {
            const QStringList inputs{basicContents[upper], basicContents[lower]};
            QTest::newRow(describe(inputs).toUtf8().constData()) << inputs << table[upper][lower];
        }
    }
}

void TestFusionRules::pairTable() {
    QFETCH(QStringList, inputs);
    QFETCH(Outcome, expected);
    checkOutcome(pairFusionRules(), inputs, expected);
}

void TestFusionRules::tripleTable_data() {
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<Outcome>("expected");
    // Lists only the triples that have an effect. The loops below make all 512 combinations, and
    // the 504 not found here are expected to leave the slot untouched.
    const QMap<QStringList, Outcome> fusing{
        {{fire, thunder, ice}, shows("エレメンタルアタック")},
        {{fire, fire, fire}, shows("ファヤガ")},
        {{thunder, thunder, thunder}, shows("サダガ")},
        {{ice, ice, ice}, shows("フリズガ")},
        {{repair, repair, repair}, shows("リペルガ")},
        {{water, water, water}, shows("ウォタガ")},
        {{air, air, air}, shows("エアルガ")},
        {{blank, blank, blank}, {Outcome::EndsHidden, {}}},
    };
    for (const QString &top : basicContents) {
        for (const QString &middle : basicContents) {
            for (const QString &bottom : basicContents) {
                const QStringList inputs{top, middle, bottom};
                QTest::newRow(describe(inputs).toUtf8().constData())
                    << inputs << fusing.value(inputs, unchanged);
            }
        }
    }
}

void TestFusionRules::tripleTable() {
    QFETCH(QStringList, inputs);
    QFETCH(Outcome, expected);
    checkOutcome(tripleFusionRules(), inputs, expected);
}

// checkOutcome() looks only at the final state for this triple, so the order of the two calls is
// checked here.
void TestFusionRules::threeBlankSpellsShowThenHide() {
    RecordingSlot slot(false);
    applyFusionRules(tripleFusionRules(), {blank, blank, blank}, slot);
    QCOMPARE(slot.calls, QStringList({"show", "hide"}));
}

void TestFusionRules::finalTable() {
    const QMap<QStringList, Outcome> fusing{
        {{fire, thunder, ice, water, air}, shows("アルティマ")},
        {{blank, blank, blank, blank, blank}, shows("ヲメガ")},
    };
    // Counts the combinations found in the map. Without it, a key that the loop never builds would
    // go unnoticed and its fusion would remain untested.
    int fused = 0;
    // All 8^5 contents of the five basic slots.
    for (int combination = 0; combination < 8 * 8 * 8 * 8 * 8; ++combination) {
        QStringList inputs;
        // Reads the number as five base-8 digits, the lowest for slot 1. 9 gives 1, 1, 0, 0, 0:
        // thunder twice, then fire three times. Five blanks, digit 4 throughout, come up at 18724.
        for (int slot = 0, rest = combination; slot < 5; ++slot, rest /= 8)
            inputs << basicContents[rest % 8];
        const Outcome expected = fusing.value(inputs, unchanged);
        fused += expected.kind != Outcome::Unchanged;
        checkOutcome(finalFusionRules(), inputs, expected);
        // A failing QVERIFY2 returns from checkOutcome() only, so without this the loop would run
        // on through the remaining combinations.
        if (QTest::currentTestFailed())
            return;
    }
    QCOMPARE(fused, 2);
}

QTEST_APPLESS_MAIN(TestFusionRules)
#include "test_fusion_rules.moc"
