// The editor at a scale factor of 2, as on a high-density screen: the window is drawn at twice
// its pixels, the menu bar shows every menu, the about box shows its texts whole, and a screen
// reader finds each character of a pane where it shows.
#include "Unit2.h"
#include "WindowTest.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>

class TestAccessibilityScale2 : public WindowTest {
    Q_OBJECT

private slots:
    void windowIsDrawnAtTwiceItsPixels();
    void menuBarShowsEveryMenu();
    void aboutBoxShowsItsTextsWhole();
    void readerFindsEachCharacterWhereItShows();
};

void TestAccessibilityScale2::windowIsDrawnAtTwiceItsPixels() {
    EditorFixture fixture;
    QCOMPARE(fixture.window().devicePixelRatio(), 2.0);
    QCOMPARE(fixture.window().grab().size(), fixture.window().size() * 2);
    QCOMPARE(fixture.pane("Memo1")->width(), 385);
    QCOMPARE(fixture.pane("Memo2")->width(), 392);
}

void TestAccessibilityScale2::menuBarShowsEveryMenu() {
    EditorFixture fixture;
    QMenuBar *menuBar = fixture.window().menuBar();
    const QList<QAction *> menus = menuBar->actions();
    QVERIFY(!menus.isEmpty());
    for (QAction *menu : menus) {
        const QRect place = menuBar->actionGeometry(menu);
        QVERIFY2(!place.isEmpty() && menuBar->rect().contains(place), qPrintable(menu->text()));
        const int textWidth = menuBar->fontMetrics().horizontalAdvance(
            QString(menu->text()).remove(QLatin1Char('&')));
        QVERIFY2(textWidth <= place.width(), qPrintable(menu->text()));
    }
}

void TestAccessibilityScale2::aboutBoxShowsItsTextsWhole() {
    TAboutBox aboutBox;
    aboutBox.show();
    QVERIFY(QTest::qWaitForWindowExposed(&aboutBox));
    QCOMPARE(aboutBox.devicePixelRatio(), 2.0);
    for (const QLabel *label : aboutBox.findChildren<QLabel *>()) {
        const int textWidth = label->fontMetrics().horizontalAdvance(label->text());
        QVERIFY2(textWidth <= label->width(), qPrintable(label->objectName()));
    }
    const QPushButton *ok = aboutBox.findChild<QPushButton *>(QStringLiteral("OKButton"));
    const int margin = ok->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, ok);
    QVERIFY(ok->fontMetrics().horizontalAdvance(ok->text()) + 2 * margin <= ok->width());
}

// The places a reader is given are the screen's, as the pane's own place is: each character lies
// within the pane, its box running to the next one's on its line, and the reader's point on it
// finds it.
void TestAccessibilityScale2::readerFindsEachCharacterWhereItShows() {
    EditorFixture fixture;
    Pane *right = fixture.pane("Memo2");
    right->setPlainText(QStringLiteral("ab 日本\n二行目"));
    QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(right);
    QAccessibleTextInterface *text = reader->textInterface();
    QVERIFY(text);
    const QRect pane = reader->rect();
    QRect before;
    for (const int offset : {0, 1, 2, 3, 4, 6, 7, 8}) {
        const QRect character = text->characterRect(offset);
        const QString where =
            QStringLiteral("offset %1: %2").arg(offset).arg(QDebug::toString(character));
        QVERIFY2(pane.contains(character) && !character.isEmpty(), qPrintable(where));
        if (offset == 6)
            QVERIFY2(character.top() > before.top(), qPrintable(where)); // the second line
        else if (offset > 0)
            QVERIFY2(character.left() == before.right() + 1, qPrintable(where));
        QVERIFY2(text->offsetAtPoint(character.center()) == offset, qPrintable(where));
        before = character;
    }
    QCOMPARE(text->offsetAtPoint(pane.topLeft() - QPoint(1, 1)), -1);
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
