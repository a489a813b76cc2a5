// The pane with a real Japanese input method, against Qt's own text pane: the same keys, typed
// through the X server into the converter, must leave both with the same text, and one undo must
// take back one commit in both. with-input-method.sh starts the input method and runs this;
// where the converter does not answer the test is skipped, saying why.

#include "Pane.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

namespace {
// Keys as xdotool names them, typed as a user would.
void type(const QStringList &keys) {
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"),
                  QStringList{u"key"_qs, u"--delay"_qs, u"60"_qs} + keys);
    // The converter answers while this process waits: spin the event loop meanwhile.
    while (!xdotool.waitForFinished(10))
        QCoreApplication::processEvents();
    QTest::qWait(400);
}

QStringList keysOf(const QString &romaji) {
    QStringList keys;
    for (const QChar letter : romaji)
        keys << QString(letter);
    return keys;
}

// The user's words: a reading converted with Space and accepted with Return, three times.
const QList<QStringList> phrases = {
    keysOf(u"watashiha"_qs) + QStringList{u"space"_qs, u"Return"_qs},
    keysOf(u"nihongowo"_qs) + QStringList{u"Return"_qs},
    keysOf(u"hanasu"_qs) + QStringList{u"Return"_qs},
};

bool focus(QWidget *widget) {
    widget->window()->activateWindow();
    widget->setFocus();
    QProcess::execute(QStringLiteral("xdotool"), {u"windowfocus"_qs, u"--sync"_qs,
                                                  QString::number(widget->window()->winId())});
    return QTest::qWaitFor([widget] { return widget->hasFocus(); });
}
} // namespace

class TestPaneInputMethod : public QObject {
    Q_OBJECT

private slots:
    void commitsAndTheirUndoMatchQtsPane();
};

void TestPaneInputMethod::commitsAndTheirUndoMatchQtsPane() {
    Pane pane;
    QPlainTextEdit qt;
    QFont font(QStringLiteral("IPAPGothic"));
    font.setPixelSize(12);
    for (QWidget *widget : {static_cast<QWidget *>(&pane), static_cast<QWidget *>(&qt)}) {
        widget->setFont(font);
        widget->resize(300, 120);
        widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(widget));
    }
    // The converter comes up on the first key it is given, and each window's input context
    // once it has the focus: wait for each to compose, then drop what it composed.
    const auto composing = [&pane, &qt](QWidget *widget) {
        return widget == &pane ? pane.preeditText()
                               : qt.textCursor().block().layout()->preeditAreaText();
    };
    for (QWidget *widget : {static_cast<QWidget *>(&pane), static_cast<QWidget *>(&qt)}) {
        QVERIFY(focus(widget));
        QElapsedTimer waited;
        waited.start();
        while (composing(widget).isEmpty() && waited.elapsed() < 20000)
            type({u"a"_qs});
        if (composing(widget).isEmpty())
            QSKIP("the input method composes nothing: it did not start");
        type({u"Escape"_qs});
    }
    pane.clear();
    qt.clear();

    QStringList paneTexts;
    QStringList qtTexts;
    QString shownWhileComposing;
    for (QWidget *widget : {static_cast<QWidget *>(&pane), static_cast<QWidget *>(&qt)}) {
        QVERIFY(focus(widget));
        QStringList &texts = widget == &pane ? paneTexts : qtTexts;
        for (const QStringList &phrase : phrases) {
            type(phrase.mid(0, phrase.size() - 1));
            if (widget == &pane && shownWhileComposing.isEmpty())
                shownWhileComposing = pane.preeditText();
            type(phrase.mid(phrase.size() - 1));
        }
        const auto textOf = [widget, &pane, &qt] {
            return widget == &pane ? pane.toPlainText() : qt.toPlainText();
        };
        texts << textOf();
        // One Ctrl+Z a commit.
        for (int undo = 0; undo < 3; ++undo) {
            type({u"ctrl+z"_qs});
            texts << textOf();
        }
    }
    QVERIFY2(!shownWhileComposing.isEmpty(), "the pane showed no composition");
    QCOMPARE(paneTexts, qtTexts);
    QVERIFY2(!paneTexts.first().isEmpty() && paneTexts.last().isEmpty(),
             qPrintable(paneTexts.join(u" | "_qs)));
    // Each undo took back a commit, not all of them.
    QCOMPARE(QSet<QString>(paneTexts.cbegin(), paneTexts.cend()).size(), 4);
}

QTEST_MAIN(TestPaneInputMethod)
#include "test_pane_input_method.moc"
