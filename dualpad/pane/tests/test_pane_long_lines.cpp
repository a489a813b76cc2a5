#include "Pane.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>

namespace {
// Long enough for the pane to paint it as a long line, far wider than the pane.
QString longLine() {
    QString line;
    while (line.size() < 6000)
        line += QStringLiteral("あいうえおカキクケコ漢字仮名 plain words, ");
    return line;
}

void select(Pane &pane, int start, int end) {
    QTextCursor cursor = pane.textCursor();
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    pane.setTextCursor(cursor);
}

QImage shown(QPlainTextEdit &pane) {
    QCoreApplication::processEvents();
    return pane.viewport()->grab().toImage();
}
} // namespace

// A line too long to be painted whole is painted only where it shows, and must look as the
// same text does on a short line: the same glyphs in the same places, the same selection and
// caret, after scrolling sideways and after an edit.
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
        for (Pane *pane : {&longPane, &shortPane}) {
            pane->setLineWrapMode(QPlainTextEdit::NoWrap);
            pane->setGeometry(0, pane == &longPane ? 0 : 200, 380, 150);
        }
        longPane.setPlainText(line + u'\n' + line.left(300));
        // Ends where the long line's first row leaves the pane, so that both show the same.
        shortPane.setPlainText(line.left(300) + u'\n' + line.left(300));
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
            select(*pane, selectionStart, selectionEnd);
            pane->horizontalScrollBar()->setValue(scrolled);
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

    // The pane paints its lines itself; the short ones must look as the base class paints them.
    void paintsShortLinesAsTheBaseClass_data() {
        QTest::addColumn<int>("selectionStart");
        QTest::addColumn<int>("selectionEnd");
        QTest::addColumn<bool>("focused");
        QTest::newRow("text alone") << 0 << 0 << false;
        QTest::newRow("selection over a line break") << 5 << 40 << false;
        QTest::newRow("caret") << 33 << 33 << true;
        QTest::newRow("selection and caret") << 40 << 3 << true;
    }

    void paintsShortLinesAsTheBaseClass() {
        QFETCH(int, selectionStart);
        QFETCH(int, selectionEnd);
        QFETCH(bool, focused);
        QWidget window;
        Pane pane(&window);
        QPlainTextEdit base(&window);
        for (QPlainTextEdit *edit : std::initializer_list<QPlainTextEdit *>{&pane, &base}) {
            edit->setLineWrapMode(QPlainTextEdit::NoWrap);
            edit->setGeometry(0, edit == &pane ? 0 : 200, 380, 150);
            edit->setPlainText(QStringLiteral("かなと漢字 and words\n\nline three\tafter a tab\n"
                                              "仮名のみの行\nlast"));
            QTextCursor cursor = edit->textCursor();
            cursor.setPosition(selectionStart);
            cursor.setPosition(selectionEnd, QTextCursor::KeepAnchor);
            edit->setTextCursor(cursor);
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QApplication::focusWidget()->clearFocus();
        if (focused)
            pane.setFocus();
        const QImage paneImage = shown(pane);
        if (focused)
            base.setFocus();
        QCOMPARE(paneImage, shown(base));
    }
};

QTEST_MAIN(TestPaneLongLines)
#include "test_pane_long_lines.moc"
