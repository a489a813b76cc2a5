/*
 * Builds the about box and compares its look and behaviour with fixed expected values: geometry,
 * texts, bevels, picture, font, keys and icon. Tests that need the box create it on the stack, so
 * they share no state and it is gone before the inherited cleanup looks for leftover windows.
 * Those that measure layout or pixels show the box and wait until it is exposed. Those that run
 * exec() first schedule a zero-delay callback, which then acts from inside the modal loop.
 */
#include "Unit2.h"
#include "WindowTest.h"

#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

// Qt Test runs the private slots as tests and pairs each function with the one of the same name
// ending in _data, which supplies its rows.
class TestAbout : public WindowTest {
    Q_OBJECT

private slots:
    void captionSizeAndButtons();
    void partsStandWhereTheyBelong_data();
    void partsStandWhereTheyBelong();
    void labelTexts();
    void panelHasRaisedInnerAndLoweredOuterBevel();
    void pictureIsStretched256ColourBitmap();
    void usesTheWindowFont();
    void okButtonAndEnterClose_data();
    void okButtonAndEnterClose();
    void escapeDoesNothing();
    void firstOpensCentredThenWhereLeft();
    void windowIconIs16Colour32Pixels();
};

void TestAbout::captionSizeAndButtons() {
    TAboutBox box;
    QCOMPARE(box.windowTitle(), QStringLiteral("バージョン情報"));
    QCOMPARE(box.size(), QSize(298, 213));
    // Minimum and maximum equal to the size mean that the user cannot resize the box.
    QCOMPARE(box.minimumSize(), QSize(298, 213));
    QCOMPARE(box.maximumSize(), QSize(298, 213));
    const Qt::WindowFlags flags = box.windowFlags();
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(box.isHidden());
}

// Rectangles are relative to the named parent: ProgramIcon at (40, 8) in Panel1, itself at (8, 8),
// stands at (48, 16) in the box.
void TestAbout::partsStandWhereTheyBelong_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("Panel1") << "Panel1"
                            << "TAboutBox" << QRect(8, 8, 281, 161);
    QTest::newRow("ProgramIcon") << "ProgramIcon"
                                 << "Panel1" << QRect(40, 8, 137, 105);
    QTest::newRow("ProductName") << "ProductName"
                                 << "Panel1" << QRect(192, 16, 70, 12);
    QTest::newRow("Version") << "Version"
                             << "Panel1" << QRect(192, 40, 75, 12);
    QTest::newRow("Comments") << "Comments"
                              << "Panel1" << QRect(64, 144, 143, 12);
    QTest::newRow("OKButton") << "OKButton"
                              << "TAboutBox" << QRect(111, 180, 75, 25);
}

void TestAbout::partsStandWhereTheyBelong() {
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    TAboutBox box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    auto *part = box.findChild<QWidget *>(name);
    QVERIFY(part);
    // findChild() searches at any depth, so the direct parent has to be checked separately. For
    // the top-level parts this also requires the box's own object name to be "TAboutBox".
    QCOMPARE(part->parentWidget()->objectName(), parent);
    QVERIFY(part->isVisible());
    auto *label = qobject_cast<QLabel *>(part);
    // Parts that are not labels, and the label holding the picture, must match exactly. Text
    // labels go on to the looser checks, because their size depends on the font in use.
    if (!label || !label->pixmap().isNull()) {
        QCOMPARE(part->geometry(), geometry);
        return;
    }
    // A label keeps its place and at least its designed size, and never cuts its text.
    QCOMPARE(label->pos(), geometry.topLeft());
    QVERIFY(label->width() >= geometry.width() && label->height() >= geometry.height());
    const QSize text = label->fontMetrics().size(Qt::TextSingleLine, label->text());
    QVERIFY2(label->contentsRect().width() >= text.width(), qPrintable(label->text()));
    // QRect::right() is the last pixel inside: Version at its designed width ends at 192 + 75 - 1
    // = 266. The strict comparison keeps at least one pixel free before the panel's edge.
    QVERIFY(label->geometry().right() < label->parentWidget()->contentsRect().right());
}

void TestAbout::labelTexts() {
    TAboutBox box;
    QCOMPARE(box.findChild<QLabel *>("ProductName")->text(), QStringLiteral("ミルフェア"));
    // The escape is the full-width space, written out so that it cannot be confused with an
    // ordinary one.
    QCOMPARE(box.findChild<QLabel *>("Version")->text(), QStringLiteral("バージョン\u30001,0"));
    QCOMPARE(box.findChild<QLabel *>("Comments")->text(),
             QStringLiteral("コメント\u3000どうぞご活用下さい"));
    QCOMPARE(box.findChild<QPushButton *>("OKButton")->text(), QStringLiteral("OK"));
}

void TestAbout::panelHasRaisedInnerAndLoweredOuterBevel() {
    TAboutBox box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    auto *panel = box.findChild<QFrame *>("Panel1");
    QCOMPARE(panel->frameShadow(), QFrame::Sunken);
    QCOMPARE(panel->lineWidth(), 1);
    const QList<QFrame *> inner = panel->findChildren<QFrame *>(Qt::FindDirectChildrenOnly);
    // QLabel is a QFrame too, so the panel's labels are in this list; shadow and shape together
    // single out the bevel.
    auto raised = std::find_if(inner.begin(), inner.end(), [](QFrame *frame) {
        return frame->frameShadow() == QFrame::Raised && frame->frameShape() == QFrame::Panel;
    });
    QVERIFY(raised != inner.end());
    // Filling the contents rectangle puts the raised line directly inside the panel's own sunken
    // one.
    QCOMPARE((*raised)->geometry(), panel->contentsRect());

    // The outer bevel is dark at the top-left, the inner one light just inside it.
    const QImage shot = panel->grab().toImage();
    // Row 40 crosses the left edge away from the corners: column 0 is the outer line, column 1 the
    // inner one, and column 4 plain face, well before the picture at x 40. Lightness is compared
    // instead of exact colours, so the palette may vary.
    const QColor outer = shot.pixelColor(0, 40);
    const QColor inside = shot.pixelColor(1, 40);
    const QColor face = shot.pixelColor(4, 40);
    QVERIFY2(outer.lightness() < face.lightness(), qPrintable(outer.name()));
    QVERIFY2(inside.lightness() > face.lightness(), qPrintable(inside.name()));
}

void TestAbout::pictureIsStretched256ColourBitmap() {
    QImage bitmap(":/dualpad/about.bmp");
    QCOMPARE(bitmap.size(), QSize(57, 65));
    QCOMPARE(bitmap.format(), QImage::Format_Indexed8);
    QCOMPARE(bitmap.colorCount(), 256);

    TAboutBox box;
    auto *picture = box.findChild<QLabel *>("ProgramIcon");
    // The label stretches the picture without keeping its proportions: 57 x 65 fills 137 x 105,
    // about 2.4 times as wide and 1.6 times as high. pixmap() still returns the unstretched
    // original.
    QVERIFY(picture->hasScaledContents());
    QCOMPARE(picture->pixmap().size(), QSize(57, 65));
}

void TestAbout::usesTheWindowFont() {
    TAboutBox box;
    // QFont::family() gives the family asked for, so this holds even where that font is not
    // installed.
    QCOMPARE(box.font().family(), QStringLiteral("ＭＳ Ｐゴシック"));
    QCOMPARE(box.font().pixelSize(), 12);
    QCOMPARE(box.findChild<QLabel *>("Comments")->font().pixelSize(), 12);
}

void TestAbout::okButtonAndEnterClose_data() {
    QTest::addColumn<int>("key");
    // Key 0 stands for a mouse click on the button. Return is the main key and Enter the one on
    // the keypad.
    QTest::newRow("OK button clicked") << 0;
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
}

void TestAbout::okButtonAndEnterClose() {
    QFETCH(int, key);
    TAboutBox box;
    auto *ok = box.findChild<QPushButton *>("OKButton");
    QVERIFY(ok->isDefault());
    int result = -1;
    // Scheduled before exec(), which blocks; the callback runs once the modal loop is turning and
    // the box is visible.
    QTimer::singleShot(0, &box, [&] {
        QVERIFY(box.isVisible());
        if (key == 0)
            QTest::mouseClick(ok, Qt::LeftButton);
        else
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &box,
                            Qt::Key(key));
        // -2 is neither Accepted (1) nor Rejected (0), so a box that ignored the key fails the
        // comparison instead of blocking the run.
        QTimer::singleShot(0, &box, [&] { box.done(-2); }); // ends the test if the key failed
    });
    result = box.exec();
    QCOMPARE(result, int(QDialog::Accepted));
}

void TestAbout::escapeDoesNothing() {
    TAboutBox box;
    bool stillOpen = false;
    QTimer::singleShot(0, &box, [&] {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &box;
        // Sent to the focused widget and then to the box itself, so that a child swallowing the
        // key cannot hide a box that would close on Escape.
        QTest::keyClick(target, Qt::Key_Escape);
        QTest::keyClick(&box, Qt::Key_Escape);
        // Only noted here and verified after exec(): a failing QVERIFY would return from the
        // lambda before close() and leave the loop running.
        stillOpen = box.isVisible();
        box.close(); // the title-bar close button still closes it
    });
    box.exec();
    QVERIFY(stillOpen);
    QVERIFY(box.isHidden());
}

void TestAbout::firstOpensCentredThenWhereLeft() {
    TAboutBox box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // Centred within the size of the window frame that the platform draws around it.
    const QPoint offCentre = box.geometry().center() - box.screen()->geometry().center();
    const QSize frame = box.frameGeometry().size() - box.size();
    // The centre of the contents may be off by as much as the frame adds. With a frame 8 wider and
    // 30 higher, up to 8 and 30 pixels pass; with no frame the centres must coincide.
    QVERIFY2(qAbs(offCentre.x()) <= frame.width() && qAbs(offCentre.y()) <= frame.height(),
             qPrintable(QStringLiteral("%1,%2").arg(offCentre.x()).arg(offCentre.y())));
    box.move(box.pos() + QPoint(-130, 70));
    // Read back after the move, so the later comparison uses the position the box reports. The
    // same object is then hidden and shown, which must not centre it again.
    const QPoint left = box.pos();
    box.hide();
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QCOMPARE(box.pos(), left);
}

// The window icon is the 32 x 32, 4-bit icon file; the PNG is the same picture.
void TestAbout::windowIconIs16Colour32Pixels() {
    QFile icon(":/dualpad/dualpad.ico");
    QVERIFY(icon.open(QIODevice::ReadOnly));
    const QByteArray bytes = icon.readAll();
    // An icon file starts with a 6-byte header followed by 16-byte directory entries, so the first
    // entry's width is at 6 and its colour count at 8. With a single entry the bitmap header
    // begins at 22, and its bit depth 14 bytes further, at 36.
    QCOMPARE(bytes.at(6), char(32));                    // width
    QCOMPARE(bytes.at(8), char(16));                    // colours
    QCOMPARE(quint8(bytes.at(6 + 16 + 14)), quint8(4)); // bits per pixel
    const QImage fromIcon(":/dualpad/dualpad.ico");
    const QImage fromPng(":/dualpad/dualpad.png");
    QCOMPARE(fromIcon.size(), QSize(32, 32));
    // The two decoders may deliver different pixel formats; converting both makes the comparison
    // one of pixels alone.
    QCOMPARE(fromIcon.convertToFormat(QImage::Format_ARGB32),
             fromPng.convertToFormat(QImage::Format_ARGB32));
    // Equal pictures could both be blank, so three pixels are pinned: white in the middle, cyan
    // towards the left and a transparent corner.
    QCOMPARE(fromPng.pixelColor(16, 16), QColor(Qt::white));
    QCOMPARE(fromPng.pixelColor(5, 16), QColor(0, 255, 255));
    QCOMPARE(fromPng.pixelColor(0, 0).alpha(), 0);
}

// Defines main(). The moc output is included after it because a Q_OBJECT class declared in a
// source file needs its generated code in the same translation unit.
DUALPAD_TEST_MAIN(TestAbout)
#include "test_about.moc"
