// The battle window at a scale factor of 2, as on a high-density screen: every control keeps its
// place and size in the window's own pixels, and every caption it can show fits inside it.
#include "SpellCatalogue.h"
#include "WindowTest.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The width a caption needs inside its control, as the control's style lays it out.
int neededWidth(const QLabel *label) {
    return label->fontMetrics().horizontalAdvance(label->text());
}

int neededWidth(const QAbstractButton *control) {
    if (qobject_cast<const QRadioButton *>(control))
        return control->sizeHint().width();
    const int margin = control->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, control);
    return control->fontMetrics().horizontalAdvance(control->text()) + 2 * margin;
}

} // namespace

class TestAccessibilityScale2 : public WindowTest {
    Q_OBJECT

private slots:
    void windowIsDrawnAtTwiceItsPixels();
    void everyCaptionFits();
    void longestSpellOfEachSlotFits_data();
    void longestSpellOfEachSlotFits();
};

void TestAccessibilityScale2::windowIsDrawnAtTwiceItsPixels() {
    FormFixture fixture;
    TForm1 *form = &fixture.window();
    QVERIFY(fixture.show());
    QCOMPARE(form->devicePixelRatio(), 2.0);
    QCOMPARE(form->frameGeometry(), QRect(190, 105, 596, 470));
    QCOMPARE(fixture.button("action")->geometry(), QRect(80, 384, 121, 57));
    QCOMPARE(form->grab().size(), form->size() * 2);
}

void TestAccessibilityScale2::everyCaptionFits() {
#ifdef Q_OS_WIN
    // Qt on Windows widens a face it emboldens by a pixel a character. The stand-in faces have
    // no bold of their own, so where the window's face is missing (wine, a Windows without
    // Japanese fonts) the bold captions come out a few pixels wider than their controls.
    if (!QFontDatabase::families().contains(QStringLiteral("ＭＳ Ｐゴシック")))
        QSKIP(
            "the window's face is missing, and Windows widens the stand-in's emboldened captions");
#endif
    FormFixture fixture;
    TForm1 *form = &fixture.window();
    QVERIFY(fixture.show());
    for (const QLabel *label : form->findChildren<QLabel *>())
        QVERIFY2(neededWidth(label) <= label->width(), qPrintable(label->objectName()));
    for (const QAbstractButton *control : form->findChildren<QAbstractButton *>()) {
        QVERIFY2(neededWidth(control) <= control->width(),
                 qPrintable(control->objectName() + ": " + QString::number(neededWidth(control))));
    }
}

void TestAccessibilityScale2::longestSpellOfEachSlotFits_data() {
    QTest::addColumn<QString>("slot");
    QTest::addColumn<SlotGroup>("group");
    QTest::newRow("basic") << "waza1" << SlotGroup::Basic;
    QTest::newRow("pair") << "ra1" << SlotGroup::Pair;
    QTest::newRow("triple") << "ga1" << SlotGroup::Triple;
    QTest::newRow("final") << "theend1" << SlotGroup::Final;
}

void TestAccessibilityScale2::longestSpellOfEachSlotFits() {
    FormFixture fixture;
    TForm1 *form = &fixture.window();
    QVERIFY(fixture.show());
    QFETCH(QString, slot);
    QFETCH(SlotGroup, group);
    auto *option = form->findChild<QRadioButton *>(slot);
    for (const QString &spell : spellNames(group)) {
        option->setText(spell);
        QVERIFY2(neededWidth(option) <= option->width(), qPrintable(spell));
    }
}

int main(int argc, char *argv[]) {
    // A 2560 x 1600 screen at a scale factor of 2, as high-density laptops have; the offscreen
    // platform's own screen would be too small for the windows at that scale.
    // The file's path goes into the platform's name, where a colon ends it: a folder in the
    // working directory keeps a Windows drive letter out of it.
    QTemporaryDir screenFolder(QStringLiteral("screen-XXXXXX"));
    QFile screen(
        QDir::current().relativeFilePath(screenFolder.filePath(QStringLiteral("screen.json"))));
    if (!screen.open(QIODevice::WriteOnly) ||
        screen.write(R"({"screens": [{"name": "wide", "x": 0, "y": 0, "width": 2560,
                         "height": 1600, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})") < 0)
        return 1;
    screen.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screen.fileName().toLocal8Bit());
    qputenv("QT_SCALE_FACTOR", "2");
    return runWindowTest<TestAccessibilityScale2>(argc, argv);
}

#include "test_accessibility_scale2.moc"
