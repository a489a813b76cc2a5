// The finale as the X server really shows it: the growing circle over the opponent's picture
// in a real window. With SPELLDUEL_FINALE_SCREENSHOT set, the grabbed window is saved there.
#include "WindowTest.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

class TestFinaleXcb : public WindowTest {
    Q_OBJECT
private slots:
    void circleShowsOverThePictureWhileRunning();
};

void TestFinaleXcb::circleShowsOverThePictureWhileRunning() {
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    FormFixture fixture;
    TForm1 &form = fixture.window();
    // Ten battles won, so that the opponent outlives the final spell and the lines stay.
    fixture.field("katinuki")->setText(QStringLiteral("10"));
    fixture.field("iruhp")->setText(QStringLiteral("13000"));
    QVERIFY(fixture.show());

    fixture.random.push({4, 4, 4, 4, 4}); // five blank spells
    QTest::mouseClick(fixture.button("mahou"), Qt::LeftButton);
    QTest::mouseClick(fixture.button("theend"), Qt::LeftButton);
    QTest::mouseClick(fixture.option("theend1"), Qt::LeftButton);
    fixture.random.push({9}); // the opponent does nothing
    QTest::mouseClick(fixture.button("action"), Qt::LeftButton);
    QCOMPARE(fixture.field("omae1")->text(), QStringLiteral("お前のヲメガ！"));

    // Let the real timer grow the circle, then look at the screen while it still runs.
    QVERIFY(QTest::qWaitFor([&] { return fixture.control("en")->width() >= 150; }, 10000));
    QTest::qWait(30);
    QVERIFY(fixture.timer()->isActive());
    const QImage screen = form.screen()->grabWindow(form.winId()).toImage();
    const QPoint origin = fixture.control("client")->mapTo(&form, QPoint(0, 0));
    QCOMPARE(screen.pixelColor(origin + QPoint(450, 150)), QColor(0, 0, 128));
    // Outside the circle, the picture's corner is as the picture has it.
    const QImage picture = fixture.label("iruiru")->grab().toImage();
    QCOMPARE(screen.pixelColor(origin + QPoint(322, 26)), picture.pixelColor(2, 2));
    QVERIFY(fixture.announcements.isEmpty());

    if (const QString path = qEnvironmentVariable("SPELLDUEL_FINALE_SCREENSHOT"); !path.isEmpty())
        QVERIFY(screen.save(path));
}

SPELLDUEL_TEST_MAIN(TestFinaleXcb)
#include "test_finale_xcb.moc"
