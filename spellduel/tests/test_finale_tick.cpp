// The finale's tick sequence, driven by hand: a start switches the timer on and shows the
// circle; each tick applies the tick rule the way the timer handler does.
#include "Finale.h"

#include <QTest>

namespace {

struct Finale {
    CircleBounds circle{450, 150, 0, 0}; // as the window defines it
    bool shown = false;
    bool timerOn = false;

    void start() {
        timerOn = true;
        shown = true;
    }
    void tick() {
        const FinaleTick next = finaleTick(circle);
        if (next.stops) {
            timerOn = false;
            shown = false;
        }
        circle = next.bounds;
    }
};

CircleBounds centred(int size) {
    return {450 - size / 2, 150 - size / 2, size, size};
}

// The circle after every tick that leaves the timer running, then the number of ticks in all.
std::pair<QList<CircleBounds>, int> runToStop(Finale &finale) {
    QList<CircleBounds> running;
    int ticks = 0;
    while (finale.timerOn && ticks < 100) {
        finale.tick();
        ++ticks;
        if (finale.timerOn)
            running << finale.circle;
    }
    return {running, ticks};
}

QList<CircleBounds> growing(int fromSize) {
    QList<CircleBounds> sizes;
    for (int size = fromSize; size <= 230; size += 10)
        sizes << centred(size);
    return sizes;
}

} // namespace

// Lets a failed comparison print the circle.
char *toString(const CircleBounds &circle) {
    return QTest::toString(QStringLiteral("%1 x %2 at %3, %4")
                               .arg(circle.width)
                               .arg(circle.height)
                               .arg(circle.left)
                               .arg(circle.top));
}

class TestFinaleTick : public QObject {
    Q_OBJECT
private slots:
    void firstRunLasts24Ticks() {
        Finale finale;
        finale.start();
        QCOMPARE(finale.circle, centred(0));
        const auto [running, ticks] = runToStop(finale);
        QCOMPARE(running, growing(10));
        QCOMPARE(ticks, 24);
        QVERIFY(!finale.shown);
        QCOMPARE(finale.circle, (CircleBounds{445, 145, 10, 10}));
    }

    void laterRunsLast23Ticks() {
        Finale finale;
        finale.start();
        runToStop(finale);
        for (int run = 2; run <= 3; ++run) {
            finale.start();
            QCOMPARE(finale.circle, centred(10));
            const auto [running, ticks] = runToStop(finale);
            QCOMPARE(running, growing(20));
            QCOMPARE(ticks, 23);
            QCOMPARE(finale.circle, centred(10));
        }
    }

    void startWhileRunningChangesNothing() {
        Finale finale;
        finale.start();
        for (int i = 0; i < 5; ++i)
            finale.tick();
        finale.start();
        QCOMPARE(finale.circle, centred(50));
        const auto [running, ticks] = runToStop(finale);
        QCOMPARE(ticks, 24 - 5);
    }
};

QTEST_APPLESS_MAIN(TestFinaleTick)
#include "test_finale_tick.moc"
