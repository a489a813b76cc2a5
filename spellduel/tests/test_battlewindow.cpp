/*
 * Drives the battle window through its public controls and checks start state, layout, fonts,
 * painting, mouse and keyboard handling, and closing. Slots that need a window build their own
 * FormFixture, so no click or caption carries over to the next. Controls are found by object name,
 * and random results are queued in fixture.random before the click or key press that uses them.
 * Tests of real visibility or clicks call show first, and those that depend on keyboard focus call
 * showActive; the rest inspect a window that was never shown.
 */
#include "WindowTest.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

class TestBattleWindow : public WindowTest {
    Q_OBJECT

private slots:
    void startsInItsInitialState();
    void controlsStandWhereTheTableSays_data();
    void controlsStandWhereTheTableSays();
    void fontsOfTheWindowAndItsControls();
    void windowCaptionBoundsAndLook();
    void scrollBarsOnlyWhenTheContentIsCut();
    void pictureShowsItsTopLeftAtOwnSize();
    void circleIsNavyWithABlackOutline();
    void onlyTheFiveHintedButtonsHaveTooltips();
    void tooltipTiming();
    void checkingAnOptionUnchecksTheOthers();
    void hidingShowingAndCaptionsKeepTheCheckedState();
    void clickingAnywhereOnAnOptionChecksIt_data();
    void clickingAnywhereOnAnOptionChecksIt();
    void clickingTheCheckedOptionChangesNothing();
    void focusStartsOnDrawButtonAndEnterPressesIt();
    void spacePressesTheFocusedButton();
    void tabVisitsTheCheckedOptionOnly_data();
    void tabVisitsTheCheckedOptionOnly();
    void seededOnceFromTheClock();
    void closingDuringTheFinaleEndsAtOnce();
};

void TestBattleWindow::startsInItsInitialState() {
    FormFixture fixture;
    TForm1 &form = fixture.window();
    QVERIFY(fixture.option("kougeki")->isChecked());
    const auto options = fixture.control("client")->findChildren<QRadioButton *>();
    // Five waza slots, four ra, three ga, theend1 and kougeki make 14.
    QCOMPARE(options.size(), 14);
    for (QRadioButton *option : options) {
        // Auto-exclusive radio buttons exclude each other only among siblings, so an option under
        // another parent could stay checked beside kougeki.
        QCOMPARE(option->parentWidget(), fixture.control("client"));
        QCOMPARE(option->isChecked(), option == fixture.option("kougeki"));
    }
    // QStringList(5) holds five null strings, which compare equal to empty captions.
    QCOMPARE(fixture.basicCaptions(), QStringList(5));
    for (const char *name : {"ra1", "ra2", "ra3", "ra4", "ga1", "ga2", "ga3", "theend1"}) {
        // isVisible would be false for everything here because the window is not shown;
        // isVisibleTo tells whether the option would appear along with the form.
        QVERIFY(!fixture.option(name)->isVisibleTo(&form));
        QVERIFY(fixture.option(name)->text().isEmpty());
    }
    QCOMPARE(fixture.field("omaehp")->text(), QStringLiteral("3000"));
    QCOMPARE(fixture.field("iruhp")->text(), QStringLiteral("3000"));
    QCOMPARE(fixture.field("katinuki")->text(), QStringLiteral("0"));
    for (QLineEdit *line : {fixture.field("omae1"), fixture.field("omae2"), fixture.field("iru1"),
                            fixture.field("iru2")})
        QVERIFY(line->text().isEmpty());
    for (QLineEdit *field : form.findChildren<QLineEdit *>())
        QVERIFY(field->isReadOnly());
    QVERIFY(!fixture.control("en")->isVisibleTo(&form));
    // The circle starts as a point at (450, 150), without any area, and hidden.
    QCOMPARE(fixture.control("en")->geometry(), QRect(450, 150, 0, 0));
    QCOMPARE(fixture.timer()->interval(), 100);
    QVERIFY(!fixture.timer()->isActive());
}

void TestBattleWindow::controlsStandWhereTheTableSays_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("bounds");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("shown");
    // The defaults describe the common case, a shown control without text. The name serves as both
    // row tag and lookup key, and captions are decoded as UTF-8 because they are Japanese.
    const auto row = [](const char *name, int x, int y, int w, int h, const char *text = "",
                        bool shown = true) {
        QTest::newRow(name) << QString::fromLatin1(name) << QRect(x, y, w, h)
                            << QString::fromUtf8(text) << shown;
    };
    row("iruiru", 320, 24, 265, 234);
    // For the text labels only x and y of the bounds are compared; their width and height depend
    // on the font in use.
    row("Label1", 448, 272, 60, 13, "お前のHP");
    row("Label2", 440, 304, 83, 13, "イルイルのHP");
    row("k", 208, 16, 56, 12, "回勝ち抜き");
    row("en", 450, 150, 0, 0, "", false);
    row("waza1", 40, 72, 73, 17);
    row("waza2", 40, 104, 73, 17);
    row("waza3", 40, 136, 73, 17);
    row("mahou", 16, 304, 75, 25, "魔法の追加");
    row("gattai1", 104, 256, 75, 25, "合体");
    row("ra1", 112, 88, 73, 17, "", false);
    row("ra2", 112, 120, 73, 17, "", false);
    row("gattai2", 104, 288, 75, 25, "合体");
    row("gattai5", 192, 272, 75, 25, "究極合体");
    row("ga1", 184, 104, 129, 17, "", false);
    row("kougeki", 40, 40, 161, 17, "攻撃(魔法は全部捨てます)");
    row("action", 80, 384, 121, 57, "実行する");
    row("omae1", 264, 336, 321, 20);
    row("omae2", 264, 360, 321, 20);
    row("iru1", 264, 392, 321, 20);
    row("iru2", 264, 416, 321, 20);
    row("omaehp", 528, 272, 49, 20, "3000");
    row("iruhp", 528, 304, 49, 20, "3000");
    row("katinuki", 152, 8, 49, 20, "0");
    row("waza4", 40, 168, 73, 17);
    row("waza5", 40, 200, 73, 17);
    row("ra3", 112, 152, 73, 17, "", false);
    row("ra4", 112, 184, 73, 17, "", false);
    row("ga2", 184, 136, 129, 17, "", false);
    row("ga3", 184, 168, 129, 17, "", false);
    row("gattai3", 104, 320, 75, 25, "合体");
    row("gattai4", 104, 352, 75, 25, "合体");
    row("gattai6", 192, 304, 75, 25, "究極合体");
    row("gattai7", 192, 336, 75, 25, "究極合体");
    row("theend", 280, 272, 129, 41, "最終究極合体");
    row("theend1", 88, 224, 113, 17, "", false);
}

void TestBattleWindow::controlsStandWhereTheTableSays() {
    QFETCH(QString, name);
    FormFixture fixture;
    QWidget *control = fixture.control("client")->findChild<QWidget *>(name);
    // Stops the test on a misspelt or missing name before the pointer is used.
    QVERIFY(control);
    // Geometry is relative to the parent, so the table's coordinates hold only for direct children
    // of client.
    QCOMPARE(control->parentWidget(), fixture.control("client"));
    QFETCH(QRect, bounds);
    auto *label = qobject_cast<QLabel *>(control);
    // The picture is a QLabel too, but its size is fixed, so it goes to the exact comparison with
    // the other controls.
    if (label && label != fixture.label("iruiru")) {
        // A label keeps its place and takes the size of its text in whichever face stands in.
        QCOMPARE(control->pos(), bounds.topLeft());
        QCOMPARE(control->size(), label->sizeHint());
        const QFontMetrics metrics = label->fontMetrics();
        // The text must fit inside the label in both directions, or it would be clipped.
        QVERIFY(metrics.horizontalAdvance(label->text()) <= label->width());
        QVERIFY(metrics.height() <= label->height());
    } else {
        QCOMPARE(control->geometry(), bounds);
    }
    QTEST(control->isVisibleTo(&fixture.window()), "shown");
    QString text;
    // Buttons, fields and labels each have their own text accessor. The picture label has no text
    // and yields an empty string, as its row expects.
    if (auto *button = qobject_cast<QAbstractButton *>(control))
        text = button->text();
    else if (auto *edit = qobject_cast<QLineEdit *>(control))
        text = edit->text();
    else if (auto *label = qobject_cast<QLabel *>(control))
        text = label->text();
    QTEST(text, "text");
}

void TestBattleWindow::fontsOfTheWindowAndItsControls() {
    FormFixture fixture;
    TForm1 &form = fixture.window();
    // family() returns the name that was asked for, not the face found, so this holds even where
    // the font is not installed.
    QCOMPARE(form.font().family(), QStringLiteral("ＭＳ Ｐゴシック"));
    // pixelSize() returns -1 for a font sized in points, so this also requires the size to be set
    // in pixels.
    QCOMPARE(form.font().pixelSize(), 12);
    struct Expected {
        QWidget *control;
        int pixelSize;
        bool bold;
        bool italic;
    };
    // Covers controls with their own size or style next to some that should simply match the
    // form's 12 pixel regular font.
    const Expected expected[] = {
        {fixture.label("Label1"), 13, true, false},  {fixture.label("Label2"), 13, true, false},
        {fixture.button("action"), 24, true, false}, {fixture.button("theend"), 19, true, true},
        {fixture.button("mahou"), 12, false, false}, {fixture.option("kougeki"), 12, false, false},
        {fixture.field("omae1"), 12, false, false},  {fixture.label("k"), 12, false, false},
    };
    for (const Expected &e : expected) {
        const QFont font = e.control->font();
        QCOMPARE(font.family(), QStringLiteral("ＭＳ Ｐゴシック"));
        QCOMPARE(font.pixelSize(), e.pixelSize);
        QCOMPARE(font.bold(), e.bold);
        QCOMPARE(font.italic(), e.italic);
    }
    // The face does not exist here: a Japanese gothic must stand in for it.
    const QFontInfo resolved(form.font());
    QVERIFY2(resolved.family() == "IPAPGothic" || resolved.family() == "Noto Sans CJK JP",
             qPrintable(resolved.family()));
    if (const QString face = qEnvironmentVariable("SPELLDUEL_STAND_IN_FACE"); !face.isEmpty())
        QCOMPARE(resolved.family(), face);
}

void TestBattleWindow::windowCaptionBoundsAndLook() {
    FormFixture fixture;
    TForm1 &form = fixture.window();
    QCOMPARE(form.windowTitle(), QStringLiteral("ソルベリカ"));
    QCOMPARE(form.geometry(), QRect(190, 105, 596, 470));
    const QList<QSize> iconSizes = form.windowIcon().availableSizes();
    // Exactly one size may be present, so an extra icon size fails as well.
    QCOMPARE(iconSizes, QList<QSize>({QSize(32, 32)}));
    QCOMPARE(form.palette().color(QPalette::Window), form.palette().color(QPalette::Button));
    // The content ends with its outermost controls: 264 + 321 = 585 at the right edge of the text
    // fields and 384 + 57 = 441 at the bottom of action.
    QCOMPARE(fixture.control("client")->size(), QSize(585, 441));
    const Qt::WindowFlags flags = form.windowFlags();
    QVERIFY(flags.testFlag(Qt::Window));
    // The starting width lies strictly between the limits, so the window can be made both narrower
    // and wider.
    QVERIFY(form.minimumSize().width() < 596 && form.maximumSize().width() > 596);
}

void TestBattleWindow::scrollBarsOnlyWhenTheContentIsCut() {
    FormFixture fixture;
    TForm1 &form = fixture.window();
    QVERIFY(fixture.show());
    QVERIFY(!fixture.control<QScrollArea>("scrollArea")->horizontalScrollBar()->isVisible());
    QVERIFY(!fixture.control<QScrollArea>("scrollArea")->verticalScrollBar()->isVisible());
    // Smaller than the 585 by 441 content in both directions, so both bars are needed.
    form.resize(400, 300);
    // The layout reacts only once events are processed, so the first check polls; the second bar
    // can then be checked directly.
    QTRY_VERIFY(fixture.control<QScrollArea>("scrollArea")->horizontalScrollBar()->isVisible());
    QVERIFY(fixture.control<QScrollArea>("scrollArea")->verticalScrollBar()->isVisible());
    // A bar that accepted Tab would add stops to the tab round whenever the window is small.
    for (QScrollBar *bar : {fixture.control<QScrollArea>("scrollArea")->horizontalScrollBar(),
                            fixture.control<QScrollArea>("scrollArea")->verticalScrollBar()})
        QVERIFY(!(bar->focusPolicy() & Qt::TabFocus));
    // Resizing moves and scales nothing.
    QCOMPARE(fixture.button("action")->geometry(), QRect(80, 384, 121, 57));
    QCOMPARE(fixture.control("client")->size(), QSize(585, 441));
    form.resize(800, 600);
    QTRY_VERIFY(!fixture.control<QScrollArea>("scrollArea")->horizontalScrollBar()->isVisible());
    QVERIFY(!fixture.control<QScrollArea>("scrollArea")->verticalScrollBar()->isVisible());
}

void TestBattleWindow::pictureShowsItsTopLeftAtOwnSize() {
    FormFixture fixture;
    QLabel *picture = fixture.label("iruiru");
    const QImage image = picture->pixmap().toImage();
    // The label keeps the full 280 by 250 picture although it is only 265 by 234, so 15 columns at
    // the right and 16 rows at the bottom are cut off.
    QCOMPARE(image.size(), QSize(280, 250));
    // The mask drops other alignment bits, leaving just left and top to compare.
    QCOMPARE(picture->alignment() & (Qt::AlignLeft | Qt::AlignTop), Qt::AlignLeft | Qt::AlignTop);
    QVERIFY(!picture->hasScaledContents());

    // Loaded straight from the resource, because the label's pixmap no longer tells that the file
    // has 8-bit pixels with a palette of 256 colours.
    QImage source(QStringLiteral(":/spellduel/opponent.bmp"));
    QCOMPARE(source.format(), QImage::Format_Indexed8);
    QCOMPARE(source.colorCount(), 256);

    // grab() renders the label even though the window is not shown. Both images are converted to
    // RGB32 so that a difference in format cannot make equal pixels compare as different.
    const QImage shown = picture->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), QSize(265, 234));
    const QImage expected = image.copy(0, 0, 265, 234).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown, expected);
}

void TestBattleWindow::circleIsNavyWithABlackOutline() {
    FormFixture fixture;
    QVERIFY(fixture.show());
    // A square of 100 at (400, 100) puts the centre of the circle at (450, 150) and its last
    // column at 400 + 100 - 1 = 499.
    fixture.control("en")->setGeometry(400, 100, 100, 100);
    fixture.control("en")->show();
    // Grabbing client instead of the circle alone includes the picture beneath it and makes pixel
    // positions equal to client coordinates.
    const QImage window = fixture.control("client")->grab().toImage();
    const QImage picture = fixture.label("iruiru")->pixmap().toImage();
    QCOMPARE(window.pixelColor(450, 150), QColor(0, 0, 128));
    QCOMPARE(window.pixelColor(450, 100), QColor(Qt::black));
    QCOMPARE(window.pixelColor(499, 150), QColor(Qt::black));
    // One pixel below the black top edge is already navy, so the outline is one pixel wide.
    QCOMPARE(window.pixelColor(450, 101), QColor(0, 0, 128));
    // Outside the circle, within its bounds, the picture shows through.
    QCOMPARE(window.pixelColor(401, 101), picture.pixelColor(401 - 320, 101 - 24));
    // Clicks go through the circle to whatever lies beneath.
    QVERIFY(fixture.control("en")->testAttribute(Qt::WA_TransparentForMouseEvents));
}

void TestBattleWindow::onlyTheFiveHintedButtonsHaveTooltips() {
    FormFixture fixture;
    const QMap<QString, QString> hints = {
        {"mahou", "空いている選択肢に魔法を追加します"},  {"gattai1", "上と真ん中を合体させます。"},
        {"gattai2", "真ん中と下を合体させます"},          {"gattai5", "3つの魔法を合体させます"},
        {"action", "攻撃か魔法を選んだ後押してください"},
    };
    QVERIFY(fixture.window().toolTip().isEmpty());
    for (QWidget *widget : fixture.window().findChildren<QWidget *>()) {
        // value() returns an empty string for a name not in the map, so this one comparison also
        // requires every other widget to have no tooltip.
        QCOMPARE(widget->toolTip(), hints.value(widget->objectName()));
        if (hints.contains(widget->objectName()))
            QCOMPARE(widget->toolTipDuration(), 2500);
    }
}

void TestBattleWindow::tooltipTiming() {
    // The delay is a property of the application's style, not of a window, so no fixture is
    // needed; 500 is in milliseconds.
    QCOMPARE(qApp->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 500);
}

void TestBattleWindow::checkingAnOptionUnchecksTheOthers() {
    FormFixture fixture;
    QVERIFY(fixture.show());
    // kougeki is checked at the start. Moving to waza3 and back shows that the exclusion works in
    // both directions.
    QTest::mouseClick(fixture.option("waza3"), Qt::LeftButton);
    QVERIFY(fixture.option("waza3")->isChecked());
    QVERIFY(!fixture.option("kougeki")->isChecked());
    QTest::mouseClick(fixture.option("kougeki"), Qt::LeftButton);
    QVERIFY(fixture.option("kougeki")->isChecked());
    QVERIFY(!fixture.option("waza3")->isChecked());
}

void TestBattleWindow::hidingShowingAndCaptionsKeepTheCheckedState() {
    FormFixture fixture;
    QVERIFY(fixture.show());
    fixture.setCaptions(QStringLiteral("ra2=グラビ"));
    QTest::mouseClick(fixture.option("ra2"), Qt::LeftButton);
    QVERIFY(fixture.option("ra2")->isChecked());

    // Captions and visibility change while ra2 is checked, and none of these steps may move the
    // check mark.
    fixture.option("ra2")->setText(QString());
    QVERIFY(fixture.option("ra2")->isChecked());
    fixture.option("ra2")->hide();
    QVERIFY(fixture.option("ra2")->isChecked());
    // With the checked ra2 hidden, no option may be both checked and visible; in particular, no
    // visible one takes over.
    for (QRadioButton *option : fixture.control("client")->findChildren<QRadioButton *>())
        QCOMPARE(option->isChecked() && option->isVisible(), false);

    fixture.option("ra1")->show(); // a hidden slot shown again is not checked by that
    QVERIFY(!fixture.option("ra1")->isChecked());
    fixture.option("ra2")->setText(QStringLiteral("ホーリ"));
    // The slot comes back under a new caption and is still the checked one.
    fixture.option("ra2")->show();
    QVERIFY(fixture.option("ra2")->isChecked());

    // A click on a shown option unchecks the hidden checked one.
    fixture.option("ra2")->hide();
    // A hidden button remains in the exclusive group, which is how this click can uncheck it.
    QTest::mouseClick(fixture.option("waza1"), Qt::LeftButton);
    QVERIFY(fixture.option("waza1")->isChecked());
    QVERIFY(!fixture.option("ra2")->isChecked());
}

// Positions are relative to an option of 73 by 17 pixels, so (72, 16) is its very last pixel. The
// edges matter because a stock QRadioButton asks its style for the click area, which need not be
// the whole widget.
void TestBattleWindow::clickingAnywhereOnAnOptionChecksIt_data() {
    QTest::addColumn<QPoint>("position");
    QTest::newRow("top left") << QPoint(0, 0);
    QTest::newRow("centre") << QPoint(36, 8);
    QTest::newRow("bottom right") << QPoint(72, 16);
    QTest::newRow("right edge middle") << QPoint(70, 8);
}

void TestBattleWindow::clickingAnywhereOnAnOptionChecksIt() {
    QFETCH(QPoint, position);
    FormFixture fixture;
    QVERIFY(fixture.show());
    // Gives waza2 a caption so that one slot with text and one without, waza5, are clicked at the
    // same position.
    fixture.option("waza2")->setText(QStringLiteral("ファヤ"));
    QTest::mouseClick(fixture.option("waza2"), Qt::LeftButton, {}, position);
    QVERIFY(fixture.option("waza2")->isChecked());
    QVERIFY(!fixture.option("kougeki")->isChecked());
    // An empty slot is still an option.
    QTest::mouseClick(fixture.option("waza5"), Qt::LeftButton, {}, position);
    QVERIFY(fixture.option("waza5")->isChecked());
}

void TestBattleWindow::clickingTheCheckedOptionChangesNothing() {
    FormFixture fixture;
    QVERIFY(fixture.show());
    // The spy has to be connected before the click, or a toggle would go unnoticed.
    QSignalSpy toggles(fixture.option("kougeki"), &QAbstractButton::toggled);
    QTest::mouseClick(fixture.option("kougeki"), Qt::LeftButton);
    QVERIFY(fixture.option("kougeki")->isChecked());
    QCOMPARE(toggles.count(), 0);
    // An empty list means that nothing was drawn: choosing an option does not play a turn by
    // itself.
    QCOMPARE(fixture.random.boundsAsked(), QList<int>());
}

void TestBattleWindow::focusStartsOnDrawButtonAndEnterPressesIt() {
    FormFixture fixture;
    // focusWidget() is null unless a window of the application is active, so merely showing the
    // window is not enough here.
    QVERIFY(fixture.showActive());
    QCOMPARE(QApplication::focusWidget(), fixture.button("mahou"));
    // One draw for each of the five basic slots, used in slot order: 0 to 4 give the five captions
    // compared below.
    fixture.random.push({0, 1, 2, 3, 4});
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(fixture.basicCaptions(),
             QStringList({"ファヤ", "サダー", "フリズ", "リペル", "ハズレ"}));
    fixture.random.push({1, 1, 1, 1, 1});
    // Key_Return is the main key and Key_Enter the one on the keypad; Qt reports them separately,
    // so both are pressed.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
    // Nothing left in the queue shows that the second press drew for all five slots again.
    QCOMPARE(fixture.random.remaining(), 0);
}

void TestBattleWindow::spacePressesTheFocusedButton() {
    FormFixture fixture;
    QVERIFY(fixture.showActive());
    fixture.button("action")->setFocus();
    // With kougeki checked from the start, the turn needs only the opponent's roll, and 0 makes
    // that a plain attack.
    fixture.random.push({0});
    QTest::keyClick(fixture.button("action"), Qt::Key_Space);
    QCOMPARE(fixture.field("iru1")->text(), QStringLiteral("イルイルの攻撃！"));
    QCOMPARE(fixture.random.remaining(), 0);
}

void TestBattleWindow::tabVisitsTheCheckedOptionOnly_data() {
    QTest::addColumn<QString>("checked");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("hidden"); // hidden again after checking
    QTest::addColumn<QStringList>("stops");
    // The stops that are present whichever option is checked, in the same order as the rows of the
    // control table.
    const QStringList fixed = {"mahou",   "gattai1", "gattai2", "gattai5", "action", "omae1",
                               "omae2",   "iru1",    "iru2",    "omaehp",  "iruhp",  "katinuki",
                               "gattai3", "gattai4", "gattai6", "gattai7", "theend"};
    QStringList attack = fixed;
    // Index 4 lies between gattai5 and action, the place kougeki has in the control table. The
    // other rows insert their option in the same way, each into a fresh copy of the list.
    attack.insert(4, "kougeki");
    QTest::newRow("attack") << "kougeki"
                            << ""
                            << "" << attack;
    QStringList first = fixed;
    first.prepend("waza1");
    QTest::newRow("first basic slot") << "waza1"
                                      << ""
                                      << "" << first;
    QStringList fourth = fixed;
    fourth.insert(12, "waza4");
    QTest::newRow("fourth basic slot") << "waza4"
                                       << ""
                                       << "" << fourth;
    QStringList pair = fixed;
    pair.insert(2, "ra2");
    QTest::newRow("shown pair slot") << "ra2"
                                     << "ra1 ra2"
                                     << "" << pair;
    // The checked option is hidden, so no option is a stop at all; the visible unchecked ones must
    // not step in for it.
    QTest::newRow("hidden checked slot") << "ga1"
                                         << "ga1"
                                         << "ga1" << fixed;
    QStringList final = fixed;
    final.append("theend1");
    QTest::newRow("final slot") << "theend1"
                                << "theend1"
                                << "" << final;
}

void TestBattleWindow::tabVisitsTheCheckedOptionOnly() {
    QFETCH(QString, checked);
    QFETCH(QString, shown);
    QFETCH(QString, hidden);
    FormFixture fixture;
    QVERIFY(fixture.showActive());
    // Skipping empty parts makes an empty column mean no names, where a plain split would yield
    // one empty name.
    for (const QString &name : shown.split(' ', Qt::SkipEmptyParts))
        fixture.option(name)->show();
    QTest::mouseClick(fixture.option(checked), Qt::LeftButton);
    QVERIFY(fixture.option(checked)->isChecked());
    // Hiding comes after the click, so the option is already checked when it disappears.
    for (const QString &name : hidden.split(' ', Qt::SkipEmptyParts))
        fixture.option(name)->hide();

    fixture.button("mahou")->setFocus();
    QStringList visited;
    // The first widget reached; coming back to it closes the round. The limit of 40 steps is well
    // above the 18 possible stops and ends the walk if the round never closes.
    QWidget *start = nullptr;
    // Walk one full round of the tab order, starting wherever it begins after mahou.
    for (int step = 0; step < 40; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *focus = QApplication::focusWidget();
        // Compared before start is set, so the first step cannot end the loop, and the starting
        // widget is not listed twice.
        if (focus == start)
            break;
        if (!start)
            start = focus;
        visited.append(focus->objectName());
    }
    QFETCH(QStringList, stops);
    // Rotate the expected round so that it starts where the walk started.
    const qsizetype first = stops.indexOf(visited.value(0));
    // value(0) is an empty string when nothing was visited, so an empty walk fails here, as does a
    // start outside the expected stops.
    QVERIFY2(first >= 0, qPrintable(visited.join(' ')));
    // If the walk begins at gattai1, index 1, the expected list runs from there to its end and
    // finishes with mahou.
    const QStringList rotated = stops.mid(first) + stops.mid(0, first);
    QCOMPARE(visited, rotated);
}

void TestBattleWindow::seededOnceFromTheClock() {
    FormFixture fixture;
    // Seeding belongs to construction; showing the window afterwards must not seed a second time.
    QCOMPARE(fixture.random.seedCount(), 1);
    QVERIFY(fixture.show());
    QCOMPARE(fixture.random.seedCount(), 1);
}

void TestBattleWindow::closingDuringTheFinaleEndsAtOnce() {
    FormFixture fixture;
    TForm1 &form = fixture.window();
    QVERIFY(fixture.show());
    fixture.setCaptions(QStringLiteral("theend1=ヲメガ"));
    // Checked by call instead of by click, since only the turn that follows matters here.
    fixture.option("theend1")->setChecked(true);
    fixture.random.push({0});
    QTest::mouseClick(fixture.button("action"), Qt::LeftButton);
    // Without a running timer the test would prove nothing about closing during the finale.
    QVERIFY(fixture.timer()->isActive());
    // The event loop ends as soon as the window closes, although the finale timer still runs.
    QTimer::singleShot(0, &form, &QWidget::close);
    QTimer safety;
    // If closing does not end the loop, this ends it after 3 seconds with code 1, so the test
    // fails instead of hanging.
    safety.callOnTimeout(qApp, [] { QCoreApplication::exit(1); });
    safety.start(3000);
    QElapsedTimer elapsed;
    elapsed.start();
    // The close queued above runs only once this loop starts. Code 0 means the loop ended by
    // itself and not through the safety timer.
    QCOMPARE(QCoreApplication::exec(), 0);
    // Ending eventually is not enough: the loop has to finish within a second of starting.
    QVERIFY(elapsed.elapsed() < 1000);
}

SPELLDUEL_TEST_MAIN(TestBattleWindow)
#include "test_battlewindow.moc"
