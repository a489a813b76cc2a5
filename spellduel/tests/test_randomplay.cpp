// Plays the real battle window at random and checks after every step what must always hold.
// SPELLDUEL_RANDOMPLAY_SEED and SPELLDUEL_RANDOMPLAY_STEPS replay or shorten a run.
#include "RandomSource.h"
#include "SpellCatalogue.h"
#include "WindowTest.h"

#include <map>
#include <optional>
#include <QRegularExpression>
#include <QTest>
#include <random>

namespace {

constexpr unsigned defaultSeed = 3;
constexpr int defaultSteps = 20000;

int fromEnvironment(const char *name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

// The game's generator here: seeded, and sticky, so that each draw repeats the previous one of
// the same bound seven times in eight. Runs of equal spells, and with them the triple and final
// fusions and the finale, then turn up often enough to be played.
class StickyRandom : public RandomSource {
public:
    explicit StickyRandom(unsigned seed)
        : engine(seed) {}
    void seedFromClock() override {}
    int below(int bound) override {
        std::optional<int> &last = previous[bound];
        if (!last || std::uniform_int_distribution(0, 7)(engine) == 0)
            last = std::uniform_int_distribution(0, bound - 1)(engine);
        return *last;
    }

private:
    std::mt19937 engine;
    std::map<int, std::optional<int>> previous;
};

const QStringList buttonNames{"mahou",   "gattai1", "gattai2", "gattai3", "gattai4",
                              "gattai5", "gattai6", "gattai7", "theend",  "action"};
const QStringList optionNames{"kougeki", "waza1", "waza2", "waza3", "waza4", "waza5", "ra1",
                              "ra2",     "ra3",   "ra4",   "ga1",   "ga2",   "ga3",   "theend1"};

struct FusedSlot {
    const char *name;
    SlotGroup group;
    const char *button;
};
const FusedSlot fusedSlots[] = {
    {"ra1", SlotGroup::Pair, "gattai1"},   {"ra2", SlotGroup::Pair, "gattai2"},
    {"ra3", SlotGroup::Pair, "gattai3"},   {"ra4", SlotGroup::Pair, "gattai4"},
    {"ga1", SlotGroup::Triple, "gattai5"}, {"ga2", SlotGroup::Triple, "gattai6"},
    {"ga3", SlotGroup::Triple, "gattai7"}, {"theend1", SlotGroup::Final, "theend"},
};

} // namespace

class TestRandomPlay : public WindowTest {
    Q_OBJECT
private slots:
    void invariantsHoldThroughoutRandomPlay();

private:
    QString takeStep();
    QString brokenInvariant() const;
    QRadioButton *option(const QString &name) const { return fixture->option(name); }

    std::mt19937 choices;
    const FormFixture *fixture = nullptr; // the window of the run
    QStringList fusedSinceTurn;           // buttons pressed since the last turn
    int battlesEnded = 0;
    int finalesStarted = 0;
    int finalesFinished = 0;
};

// One random act of the player, or one tick of a running finale; returns what it did.
QString TestRandomPlay::takeStep() {
    const int kind = std::uniform_int_distribution(0, 9)(choices);
    if (kind >= 8 && fixture->timer()->isActive()) {
        fixture->tick();
        finalesFinished += !fixture->timer()->isActive();
        return QStringLiteral("tick");
    }
    if (kind >= 5 && kind < 8) {
        // Half the clicks go to a fused slot when one is offered, as a player would pick them.
        const bool fusedOnly = std::uniform_int_distribution(0, 1)(choices) == 1 &&
                               std::ranges::any_of(fusedSlots, [this](const FusedSlot &fused) {
                                   return option(QLatin1String(fused.name))->isVisible();
                               });
        QList<QRadioButton *> shown;
        for (const QString &name : fusedOnly ? optionNames.mid(6) : optionNames) {
            if (option(name)->isVisible())
                shown << option(name);
        }
        QRadioButton *picked =
            shown[std::uniform_int_distribution<int>(0, shown.size() - 1)(choices)];
        QTest::mouseClick(picked, Qt::LeftButton);
        return QStringLiteral("click ") + picked->objectName();
    }
    const QString name =
        buttonNames[std::uniform_int_distribution<int>(0, buttonNames.size() - 1)(choices)];
    const bool wasRunning = fixture->timer()->isActive();
    QTest::mouseClick(fixture->button(name), Qt::LeftButton);
    if (name == QLatin1String("action")) {
        fusedSinceTurn.clear();
        finalesStarted += !wasRunning && fixture->timer()->isActive();
    } else {
        fusedSinceTurn << name;
    }
    return QStringLiteral("press ") + name;
}

QString TestRandomPlay::brokenInvariant() const {
    int checked = 0;
    for (const QString &name : optionNames)
        checked += option(name)->isChecked();
    if (checked != 1)
        return QStringLiteral("%1 options checked").arg(checked);

    static const QRegularExpression decimal(QStringLiteral("^-?(0|[1-9][0-9]*)$"));
    for (const QLineEdit *field :
         {fixture->field("omaehp"), fixture->field("iruhp"), fixture->field("katinuki")}) {
        if (!decimal.match(field->text()).hasMatch())
            return field->objectName() + QStringLiteral(" reads ") + field->text();
    }

    for (const FusedSlot &fused : fusedSlots) {
        const QRadioButton *slot = option(QLatin1String(fused.name));
        if (!slot->isVisible())
            continue;
        if (!fusedSinceTurn.contains(QLatin1String(fused.button)))
            return QStringLiteral("%1 outlasted its turn").arg(fused.name);
        if (!findSpell(fused.group, slot->text()))
            return QStringLiteral("%1 offers %2").arg(fused.name, slot->text());
    }

    const QRect circle = fixture->control("en")->geometry();
    if (circle.x() + circle.width() / 2 != 450 || circle.y() + circle.height() / 2 != 150 ||
        circle.width() != circle.height() || circle.width() % 10 != 0 || circle.width() < 0 ||
        circle.width() > 230)
        return QStringLiteral("circle %1 x %2 at %3, %4")
            .arg(circle.width())
            .arg(circle.height())
            .arg(circle.x())
            .arg(circle.y());
    return {};
}

void TestRandomPlay::invariantsHoldThroughoutRandomPlay() {
    const unsigned seed = fromEnvironment("SPELLDUEL_RANDOMPLAY_SEED", defaultSeed);
    const int steps = fromEnvironment("SPELLDUEL_RANDOMPLAY_STEPS", defaultSteps);
    StickyRandom game(seed);
    choices.seed(seed + 1);
    FormFixture run(game);
    fixture = &run;
    run.window().announceBattleEnd = [this](const QString &) { ++battlesEnded; };
    QVERIFY(run.show());

    for (int step = 1; step <= steps; ++step) {
        const QString did = takeStep();
        const QString broken = brokenInvariant();
        if (!broken.isEmpty())
            QFAIL(qPrintable(
                QStringLiteral("seed %1, step %2 (%3): %4").arg(seed).arg(step).arg(did, broken)));
    }
    qInfo("seed %u, %d steps: %d battles ended, %d finales started, %d finished", seed, steps,
          battlesEnded, finalesStarted, finalesFinished);
    // The default run is meant to reach the ends of battles and the finale; say so if a change
    // of the game's draws has made it stop doing so.
    if (seed == defaultSeed && steps == defaultSteps) {
        QVERIFY(battlesEnded > 0);
        QVERIFY(finalesFinished > 0);
    }
}

SPELLDUEL_TEST_MAIN(TestRandomPlay)
#include "test_randomplay.moc"
