// The finale on the real battle window: cast a final spell, then drive the timer's ticks.
#include "WindowTest.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>

namespace {

QRect centred(int size) {
    return {450 - size / 2, 150 - size / 2, size, size};
}

// Five blank spells fused into "ヲメガ" and cast; the opponent does nothing meanwhile.
void castFinalSpell(FormFixture &fixture) {
    fixture.setCaptions(
        QStringLiteral("waza1=ハズレ waza2=ハズレ waza3=ハズレ waza4=ハズレ waza5=ハズレ"));
    QTest::mouseClick(fixture.button("theend"), Qt::LeftButton);
    QTest::mouseClick(fixture.option("theend1"), Qt::LeftButton);
    fixture.random.push({9});
    QTest::mouseClick(fixture.button("action"), Qt::LeftButton);
}

// Ticks until the timer stops, checking the circle after each tick that leaves it running.
int ticksUntilStop(FormFixture &fixture, int firstSize) {
    int ticks = 0;
    while (fixture.timer()->isActive() && ticks < 100) {
        fixture.tick();
        ++ticks;
        if (fixture.timer()->isActive() &&
            (fixture.control("en")->isHidden() ||
             fixture.control("en")->geometry() != centred(firstSize + 10 * (ticks - 1))))
            return -ticks;
    }
    return ticks;
}

} // namespace

class TestFinaleForm : public WindowTest {
    Q_OBJECT
private slots:
    void firstAndLaterRuns();
    void startWhileRunningChangesNothing();
    void circleIsPaintedOverThePicture();
    void ticksGoOnBehindTheBattleEndBox();
    void closingTheWindowEndsTheProgram();
};

void TestFinaleForm::firstAndLaterRuns() {
    FormFixture fixture;
    QVERIFY(fixture.show());
    QCOMPARE(fixture.timer()->interval(), 100);
    QVERIFY(!fixture.timer()->isActive());
    castFinalSpell(fixture);
    QVERIFY(fixture.timer()->isActive());
    QVERIFY(fixture.control("en")->isVisible());
    QCOMPARE(fixture.control("en")->geometry(), centred(0));
    QCOMPARE(ticksUntilStop(fixture, 10), 24);
    QVERIFY(fixture.control("en")->isHidden());
    QCOMPARE(fixture.control("en")->geometry(), centred(10));

    for (int run = 2; run <= 3; ++run) {
        castFinalSpell(fixture);
        QVERIFY(fixture.control("en")->isVisible());
        QCOMPARE(fixture.control("en")->geometry(), centred(10));
        QCOMPARE(ticksUntilStop(fixture, 20), 23);
        QVERIFY(fixture.control("en")->isHidden());
        QCOMPARE(fixture.control("en")->geometry(), centred(10));
    }
}

void TestFinaleForm::startWhileRunningChangesNothing() {
    FormFixture fixture;
    QVERIFY(fixture.show());
    castFinalSpell(fixture);
    for (int tick = 0; tick < 5; ++tick)
        fixture.tick();
    // Let part of the interval pass without handling events: a restarted timer would wait
    // a whole interval again.
    QTest::qSleep(60);
    const int remaining = fixture.timer()->remainingTime();
    castFinalSpell(fixture);
    QVERIFY2(fixture.timer()->remainingTime() <= remaining, "the timer was restarted");
    QCOMPARE(fixture.control("en")->geometry(), centred(50));
    QCOMPARE(ticksUntilStop(fixture, 60), 24 - 5);
}

void TestFinaleForm::circleIsPaintedOverThePicture() {
    FormFixture fixture;
    QVERIFY(fixture.show());
    const QPoint centre(450, 150);
    const QPoint abovePicture(450, 30);
    const QImage before = fixture.control("client")->grab().toImage();
    castFinalSpell(fixture);
    for (int tick = 0; tick < 23; ++tick)
        fixture.tick();
    QCOMPARE(fixture.control("en")->geometry(), centred(230));
    const QImage shown = fixture.control("client")->grab().toImage();
    QCOMPARE(shown.pixelColor(centre), QColor(0, 0, 128));
    QVERIFY(before.pixelColor(centre) != QColor(0, 0, 128));
    // The outline: the topmost point of the circle is dark, and the picture shows above it.
    QVERIFY(qGray(shown.pixel(450, 35)) < 64);
    QCOMPARE(shown.pixelColor(abovePicture), before.pixelColor(abovePicture));
}

// An animation started in the turn that wins the battle plays on behind the real box.
void TestFinaleForm::ticksGoOnBehindTheBattleEndBox() {
    FormFixture fixture(FormFixture::Box::Real);
    QVERIFY(fixture.show());
    int sizeWhenOpened = -1;
    int sizeWhenAnswered = -1;
    QString text;
    QElapsedTimer waited;
    QTimer answerer;
    connect(&answerer, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        if (sizeWhenOpened < 0) {
            sizeWhenOpened = fixture.control("en")->width();
            text = box->text();
            waited.start();
        }
        // Answer after a few ticks behind the box, or give up after a while.
        if (fixture.control("en")->width() >= sizeWhenOpened + 50 || waited.elapsed() > 20000) {
            sizeWhenAnswered = fixture.control("en")->width();
            answerer.stop();
            QTest::keyClick(box, Qt::Key_Return);
        }
    });
    answerer.start(10);
    castFinalSpell(fixture);
    QCOMPARE(text, QStringLiteral("イルイルを倒した!おめでとう!1回勝ち抜き"));
    QVERIFY2(sizeWhenAnswered >= sizeWhenOpened + 50,
             qPrintable(QStringLiteral("%1 -> %2").arg(sizeWhenOpened).arg(sizeWhenAnswered)));
    QVERIFY(fixture.timer()->isActive());
    QCOMPARE(fixture.field("iruhp")->text(), QStringLiteral("4000"));
}

void TestFinaleForm::closingTheWindowEndsTheProgram() {
    FormFixture fixture;
    TForm1 *form = &fixture.window();
    QVERIFY(fixture.show());
    castFinalSpell(fixture);
    QVERIFY(fixture.timer()->isActive());
    bool gaveUp = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, this, [&] {
        gaveUp = true;
        QCoreApplication::quit();
    });
    watchdog.start(5000);
    QTimer::singleShot(0, form, &QWidget::close);
    QApplication::exec();
    QVERIFY2(!gaveUp, "the event loop went on after the window closed");
}

SPELLDUEL_TEST_MAIN(TestFinaleForm)
#include "test_finale_form.moc"
