// The finale on the real battle window: cast a final spell, then drive the timer's ticks.
#include "BattleEndBox.h"
#include "ScriptedRandom.h"
#include "Unit1.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>

namespace {

QRect centred(int size) {
    return {450 - size / 2, 150 - size / 2, size, size};
}

} // namespace

class TestFinaleForm : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void firstAndLaterRuns();
    void startWhileRunningChangesNothing();
    void circleIsPaintedOverThePicture();
    void ticksGoOnBehindTheBattleEndBox();
    void closingTheWindowEndsTheProgram();

private:
    void castFinalSpell();
    // Ticks until the timer stops, checking the circle after each tick that leaves it running.
    int ticksUntilStop(int firstSize);

    ScriptedRandom random;
    std::unique_ptr<TForm1> form;
    QStringList announcements;
};

void TestFinaleForm::init() {
    form = std::make_unique<TForm1>(random);
    form->announceBattleEnd = [this](const QString &text) { announcements << text; };
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
}

void TestFinaleForm::cleanup() {
    form.reset();
    announcements.clear();
}

// Five blank spells fused into "ヲメガ" and cast; the opponent does nothing meanwhile.
void TestFinaleForm::castFinalSpell() {
    for (QRadioButton *slot : {form->waza1, form->waza2, form->waza3, form->waza4, form->waza5})
        slot->setText(QStringLiteral("ハズレ"));
    QTest::mouseClick(form->theend, Qt::LeftButton);
    QTest::mouseClick(form->theend1, Qt::LeftButton);
    random.push({9});
    QTest::mouseClick(form->action, Qt::LeftButton);
}

int TestFinaleForm::ticksUntilStop(int firstSize) {
    int ticks = 0;
    while (form->omega->isActive() && ticks < 100) {
        form->omegaTimer();
        ++ticks;
        if (form->omega->isActive() &&
            (form->en->isHidden() || form->en->geometry() != centred(firstSize + 10 * (ticks - 1))))
            return -ticks;
    }
    return ticks;
}

void TestFinaleForm::firstAndLaterRuns() {
    QCOMPARE(form->omega->interval(), 100);
    QVERIFY(!form->omega->isActive());
    castFinalSpell();
    QVERIFY(form->omega->isActive());
    QVERIFY(form->en->isVisible());
    QCOMPARE(form->en->geometry(), centred(0));
    QCOMPARE(ticksUntilStop(10), 24);
    QVERIFY(form->en->isHidden());
    QCOMPARE(form->en->geometry(), centred(10));

    for (int run = 2; run <= 3; ++run) {
        castFinalSpell();
        QVERIFY(form->en->isVisible());
        QCOMPARE(form->en->geometry(), centred(10));
        QCOMPARE(ticksUntilStop(20), 23);
        QVERIFY(form->en->isHidden());
        QCOMPARE(form->en->geometry(), centred(10));
    }
}

void TestFinaleForm::startWhileRunningChangesNothing() {
    castFinalSpell();
    for (int tick = 0; tick < 5; ++tick)
        form->omegaTimer();
    // Let part of the interval pass without handling events: a restarted timer would wait
    // a whole interval again.
    QTest::qSleep(60);
    const int remaining = form->omega->remainingTime();
    castFinalSpell();
    QVERIFY2(form->omega->remainingTime() <= remaining, "the timer was restarted");
    QCOMPARE(form->en->geometry(), centred(50));
    QCOMPARE(ticksUntilStop(60), 24 - 5);
}

void TestFinaleForm::circleIsPaintedOverThePicture() {
    const QPoint centre(450, 150);
    const QPoint abovePicture(450, 30);
    const QImage before = form->client->grab().toImage();
    castFinalSpell();
    for (int tick = 0; tick < 23; ++tick)
        form->omegaTimer();
    QCOMPARE(form->en->geometry(), centred(230));
    const QImage shown = form->client->grab().toImage();
    QCOMPARE(shown.pixelColor(centre), QColor(0, 0, 128));
    QVERIFY(before.pixelColor(centre) != QColor(0, 0, 128));
    // The outline: the topmost point of the circle is dark, and the picture shows above it.
    QVERIFY(qGray(shown.pixel(450, 35)) < 64);
    QCOMPARE(shown.pixelColor(abovePicture), before.pixelColor(abovePicture));
}

// An animation started in the turn that wins the battle plays on behind the real box.
void TestFinaleForm::ticksGoOnBehindTheBattleEndBox() {
    form->announceBattleEnd = showBattleEndBox;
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
            sizeWhenOpened = form->en->width();
            text = box->text();
            waited.start();
        }
        // Answer after a few ticks behind the box, or give up after a while.
        if (form->en->width() >= sizeWhenOpened + 50 || waited.elapsed() > 20000) {
            sizeWhenAnswered = form->en->width();
            answerer.stop();
            QTest::keyClick(box, Qt::Key_Return);
        }
    });
    answerer.start(10);
    castFinalSpell();
    QCOMPARE(text, QStringLiteral("イルイルを倒した!おめでとう!1回勝ち抜き"));
    QVERIFY2(sizeWhenAnswered >= sizeWhenOpened + 50,
             qPrintable(QStringLiteral("%1 -> %2").arg(sizeWhenOpened).arg(sizeWhenAnswered)));
    QVERIFY(form->omega->isActive());
    QCOMPARE(form->iruhp->text(), QStringLiteral("4000"));
}

void TestFinaleForm::closingTheWindowEndsTheProgram() {
    castFinalSpell();
    QVERIFY(form->omega->isActive());
    bool gaveUp = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, this, [&] {
        gaveUp = true;
        QCoreApplication::quit();
    });
    watchdog.start(5000);
    QTimer::singleShot(0, form.get(), &QWidget::close);
    QApplication::exec();
    QVERIFY2(!gaveUp, "the event loop went on after the window closed");
}

QTEST_MAIN(TestFinaleForm)
#include "test_finale_form.moc"
