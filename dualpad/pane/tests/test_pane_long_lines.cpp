#include "Pane.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>

namespace {
// Long enough for the pane to lay it out piece by piece, far wider than the pane.
QString longLine(qsizetype length = 6000) {
    QString line;
    while (line.size() < length)
        line += QStringLiteral("あいうえおカキクケコ漢字仮名 plain words, ");
    return line;
}

QImage shown(Pane &pane) {
    QCoreApplication::processEvents();
    return pane.viewport()->grab().toImage();
}

// Whether anything but the background shows in the rectangle of the picture.
bool paintedIn(const QImage &image, const QRect &rect, const QColor &background) {
    const QRect inside = rect.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (image.pixelColor(x, y) != background)
                return true;
        }
    }
    return false;
}
} // namespace

// A line too long to be laid out whole is laid out only where it shows, and must look as the
// same text does on a short line: the same glyphs in the same places, the same selection and
// caret, after scrolling sideways and after an edit; and all of it is reachable, far past where
// a text layout's coordinates end.
class TestPaneLongLines : public QObject {
    Q_OBJECT

private slots:
    void paintsAsAShortLine_data() {
        QTest::addColumn<int>("selectionStart");
        QTest::addColumn<int>("selectionEnd");
        QTest::addColumn<int>("scrolled");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<bool>("focused");
        QTest::newRow("text alone") << 0 << 0 << 0 << false << false;
        QTest::newRow("selection") << 7 << 31 << 0 << false << false;
        QTest::newRow("scrolled sideways") << 20 << 60 << 137 << false << false;
        QTest::newRow("scrolled further") << 0 << 0 << 1531 << false << false;
        QTest::newRow("after typing") << 0 << 0 << 0 << true << false;
        QTest::newRow("caret") << 12 << 12 << 0 << false << true;
        QTest::newRow("caret, scrolled, after typing") << 40 << 40 << 95 << true << true;
    }

    void paintsAsAShortLine() {
        QFETCH(int, selectionStart);
        QFETCH(int, selectionEnd);
        QFETCH(int, scrolled);
        QFETCH(bool, typed);
        QFETCH(bool, focused);
        const QString line = longLine();
        QWidget window;
        Pane longPane(&window);
        Pane shortPane(&window);
        for (Pane *pane : {&longPane, &shortPane})
            pane->setGeometry(0, pane == &longPane ? 0 : 200, 380, 150);
        // The short line is as long as the long one's shown part.
        longPane.setPlainText(line + u'\n' + line.left(400));
        shortPane.setPlainText(line.left(400) + u'\n' + line.left(400));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Neither shows a caret unless given the focus.
        QApplication::focusWidget()->clearFocus();

        for (Pane *pane : {&longPane, &shortPane}) {
            if (typed) {
                pane->moveCursor(QTextCursor::Start);
                QTest::keyClicks(pane, QStringLiteral("typed"));
            }
            pane->setSelection(selectionStart, selectionEnd);
            pane->horizontalScrollBar()->setValue(scrolled);
            QCOMPARE(pane->horizontalScrollBar()->value(), scrolled);
        }
        if (focused) {
            // Both show the caret, for a while, right after taking the focus.
            const QImage withoutCaret = shown(longPane);
            longPane.setFocus();
            const QImage longImage = shown(longPane);
            QVERIFY(longImage != withoutCaret);
            shortPane.setFocus();
            QCOMPARE(longImage, shown(shortPane));
        } else {
            QCOMPARE(shown(longPane), shown(shortPane));
        }
    }

    void scrollingSidewaysOnlyMovesTheLine_data() {
        QTest::addColumn<QString>("line");
        QTest::newRow("words") << longLine();
        QTest::newRow("tabs") << longLine().replace(u' ', u'\t');
    }

    // Wherever the shown piece of a long line starts, its glyphs are where the ones of any other
    // piece are: what shows of the line at two places along it is the same where they overlap.
    void scrollingSidewaysOnlyMovesTheLine() {
        QFETCH(QString, line);
        Pane pane;
        pane.resize(400, 100);
        pane.setPlainText(line + u'\n' + line.mid(1));
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        const int step = 250;
        for (const int scrolled : {600, 1500, 5000}) {
            pane.horizontalScrollBar()->setValue(scrolled);
            const QImage before = shown(pane);
            pane.horizontalScrollBar()->setValue(scrolled + step);
            const QImage after = shown(pane);
            const int width = before.width() - step - 8;
            QCOMPARE(after.copy(4, 0, width, after.height()),
                     before.copy(4 + step, 0, width, before.height()));
        }
    }

    void farColumnsAreReachable_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("End") << "End";
        QTest::newRow("scrolling and a click") << "click";
        QTest::newRow("selection") << "selection";
    }

    // Three million wide characters reach far past 2^25 pixels, where a text layout's fixed-point
    // coordinates end.
    void farColumnsAreReachable() {
        QFETCH(QString, how);
        const QString line = longLine(3'000'000);
        Pane pane;
        QFont font = pane.font();
        font.setPixelSize(16);
        pane.setFont(font);
        pane.resize(400, 120);
        pane.setPlainText(u"first\n"_qs + line + u"\nlast"_qs);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        pane.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&pane));
        const qsizetype lineStart = pane.text().lineStart(1);
        const qsizetype end = lineStart + line.size();
        QVERIFY(pane.text().widthTo(1, line.size()) > double(1 << 25));
        QScrollBar *across = pane.horizontalScrollBar();
        QVERIFY(across->maximum() + pane.viewport()->width() > pane.text().widthTo(1, line.size()));

        qsizetype far = end;
        if (how == u"End") {
            pane.setCursorPosition(lineStart);
            QTest::keyClick(&pane, Qt::Key_End);
            QCOMPARE(pane.cursorPosition(), end);
        } else if (how == u"click") {
            far = lineStart + line.size() - 100;
            across->setValue(int(pane.text().widthTo(1, far - lineStart)) - 200);
            const QPoint point = pane.rectOf(far).center();
            QVERIFY(pane.viewport()->rect().contains(point));
            QTest::mouseClick(pane.viewport(), Qt::LeftButton, {}, point);
            QCOMPARE(pane.cursorPosition(), far);
        } else {
            pane.setSelection(end - 20, end);
            QCOMPARE(pane.selectedText(), line.right(20));
        }
        // The caret (or the selection's end) shows at the end of the painted text, where the
        // widths of the characters before it put it.
        const QRect caret = pane.cursorRect();
        QVERIFY(pane.viewport()->rect().contains(caret));
        const double expected = 4 + pane.text().widthTo(1, far - lineStart);
        QVERIFY2(
            std::abs(across->value() + caret.x() - expected) <= 2,
            qPrintable(QStringLiteral("%1 %2").arg(across->value() + caret.x()).arg(expected)));
        pane.clearFocus();
        const QImage image = shown(pane);
        const QColor base = pane.palette().color(QPalette::Inactive, QPalette::Base);
        const QRect before(caret.left() - 40, caret.top(), 38, caret.height());
        QVERIFY(paintedIn(image, before, base));
        if (far == end)
            QVERIFY(
                !paintedIn(image, QRect(caret.right() + 2, caret.top(), 60, caret.height()), base));
        if (how == u"selection") {
            const QColor highlight = pane.palette().color(QPalette::Inactive, QPalette::Highlight);
            QCOMPARE(image.pixelColor(caret.left() - 3, caret.top() + 1), highlight);
        }
    }

    // A cluster of two million combining marks has no width, and is more than a piece of a long
    // line holds: the text after it shows all the same, where End puts the caret after it.
    void theTextAfterACountlessClusterShows() {
        const QString line = u"xa"_qs + QString(2'000'000, QChar(0x0301)) + u"bcd"_qs;
        Pane pane;
        pane.resize(300, 100);
        pane.setPlainText(line);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        QTest::keyClick(&pane, Qt::Key_End);
        QCOMPARE(pane.cursorPosition(), line.size());
        const QRect after = pane.rectOf(line.size() - 3);
        const QRect end = pane.rectOf(line.size());
        QVERIFY(pane.viewport()->rect().contains(end));
        pane.clearFocus();
        const QImage image = shown(pane);
        const QColor base = pane.palette().color(QPalette::Inactive, QPalette::Base);
        QVERIFY(paintedIn(image, QRect(after.topLeft(), end.bottomLeft()), base));
    }
};

QTEST_MAIN(TestPaneLongLines)
#include "test_pane_long_lines.moc"
