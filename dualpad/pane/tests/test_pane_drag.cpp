#include "Pane.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

namespace {
// Drags the selection of the source pane with the mouse and lets it go at the target's point:
// the drag runs its own event loop, which the moves and the release are given to from within.
void dragSelection(Pane &source, Pane &target, qsizetype at, Qt::KeyboardModifiers modifiers = {}) {
    const QPoint start = source.rectOf(source.selectionStart() + 1).center();
    const QPoint end = target.rectOf(at).center();
    QTest::mousePress(source.viewport(), Qt::LeftButton, {}, start);
    QTimer::singleShot(100, [&target, end, modifiers] {
        QTest::mouseMove(target.viewport(), end - QPoint(3, 0));
        QTest::mouseMove(target.viewport(), end);
        QTest::mouseRelease(target.viewport(), Qt::LeftButton, modifiers, end);
    });
    QTest::mouseMove(source.viewport(), start + QPoint(QApplication::startDragDistance() + 5, 0));
}
} // namespace

// The selection dragged with the mouse on a real window system: moved within its pane, moved
// into the other pane, or copied there.
class TestPaneDrag : public QObject {
    Q_OBJECT

private slots:
    void dragsMoveOrCopyTheSelection_data() {
        QTest::addColumn<bool>("intoTheOther");
        QTest::addColumn<qsizetype>("at");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<qsizetype>("targetMaximum");
        const qsizetype roomy = 100;
        QTest::newRow("moved forwards within the pane") << false << qsizetype(13) << "one three two"
                                                        << "" << roomy;
        QTest::newRow("moved backwards within the pane") << false << qsizetype(0) << " twoone three"
                                                         << "" << roomy;
        QTest::newRow("into its own selection") << false << qsizetype(5) << "one two three"
                                                << "" << roomy;
        QTest::newRow("moved into the other pane") << true << qsizetype(1) << "one three"
                                                   << "[ two]" << roomy;
        QTest::newRow("moved into a pane without room") << true << qsizetype(1) << "one two three"
                                                        << "[]" << qsizetype(4);
    }

    void dragsMoveOrCopyTheSelection() {
        QFETCH(bool, intoTheOther);
        QFETCH(qsizetype, at);
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(qsizetype, targetMaximum);
        QWidget window;
        Pane left(&window);
        Pane right(&window);
        left.setGeometry(0, 0, 300, 100);
        right.setGeometry(0, 120, 300, 100);
        left.setPlainText(QStringLiteral("one two three"));
        right.setPlainText(QStringLiteral("[]"));
        right.setMaximumBytes(targetMaximum);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        left.setSelection(3, 7);
        dragSelection(left, intoTheOther ? right : left, at);
        QTRY_COMPARE(left.toPlainText(), source);
        if (intoTheOther)
            QCOMPARE(right.toPlainText(), target);
        else
            QVERIFY(left.hasSelection());
    }

    // Bytes that are no character of the code page (each shows as a mark) in the moved text and
    // in the text it passes over, of other lengths: each keeps its bytes.
    void movesWithinThePaneKeepTheBytes_data() {
        QTest::addColumn<qsizetype>("at");
        QTest::addColumn<QByteArray>("moved");
        QTest::newRow("forwards") << qsizetype(13) << QByteArray("o\x80 thr\xfdu\xfe t\xa0o");
        QTest::newRow("backwards") << qsizetype(0) << QByteArray(" t\xa0oo\x80 thr\xfdu\xfe");
    }

    void movesWithinThePaneKeepTheBytes() {
        QFETCH(qsizetype, at);
        QFETCH(QByteArray, moved);
        Pane pane;
        pane.setCodePage(CodePage("CP932"));
        pane.resize(300, 100);
        pane.setBytes("o\x80 t\xa0o thr\xfdu\xfe");
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        pane.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&pane));
        pane.setSelection(2, 6);
        dragSelection(pane, pane, at);
        QTRY_COMPARE(pane.bytes(), moved);
    }
};

QTEST_MAIN(TestPaneDrag)
#include "test_pane_drag.moc"
