// Texts of every shape in the editor window: each opened into the left pane of the real window,
// then how the window answers. run-shapes drives it on a private X server and checks the targets.
//
//   shapesbench generate FILE SHAPE BYTES   writes a text of that shape (see TextShapes.h)
//   shapesbench measure FILE                prints, one a line, as it gets them:
//     base <MiB>           resident memory with the window showing the file's first 4 KiB
//     open <seconds>       from reading the file until the pane has shown it and is idle
//     idle <percent>       processor use over 10 s after that, the caret blinking
//     resident <MiB>       resident memory then
//     peak <MiB>           peak resident memory until then
//     key <ms> <where>     a typed character until painted, at the start and at the end
//     move <ms> <key>      a caret move until painted, for each move that moved the caret
//     click <ms>           a click half way across the top line that shows, until the caret is
//                          painted there
//     reach <1|0> <px> <scroll px> <caret px>
//                          whether the end of a longest line shows once the caret is there:
//                          the line's width from the font's advances, how far the horizontal
//                          scroll bar reaches (its maximum and the view's width) and where the
//                          caret is (the scroll bar's value and the caret's place in the view)
//     delete <ms>          select all, then Delete, until painted
//     undo <ms>            the undo of that until painted
// The pane is driven through the keys, the mouse, its scroll bars and its input-method queries
// only, so that this measures any pane that keeps the window's keys.
#include "ApplicationSetup.h"
#include "CodePage.h"
#include "EditorTextFile.h"
#include "PaintCounter.h"
#include "Pane.h"
#include "ProcessFigures.h"
#include "TextShapes.h"
#include "Unit1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFontMetricsF>
#include <QHash>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <tuple>

namespace {

constexpr int idleMilliseconds = 10'000;
constexpr qsizetype screenfulBytes = 4096;

void print(const char *figure, double value, const QString &note = {}) {
    std::printf("%s %.2f %s\n", figure, value, qPrintable(note));
    std::fflush(stdout);
}

// Times what the pane does for a key or a click until the paint that shows it.
class Measurement {
public:
    explicit Measurement(QAbstractScrollArea *pane)
        : pane_(pane)
        , paints_(pane->viewport()) {}

    void waitUntilIdle() const {
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        pane_->viewport()->repaint();
    }

    // Runs the action and, where it moved the caret, the selection or the view, waits for the
    // paint that shows it: the milliseconds, or a negative number where nothing moved.
    double untilShown(const std::function<void()> &action) const {
        const auto before = state();
        const int paints = paints_.paints();
        QElapsedTimer timer;
        timer.start();
        action();
        if (state() == before)
            return -1;
        paints_.waitForPaint(paints);
        const double milliseconds = timer.nsecsElapsed() / 1e6;
        waitUntilIdle();
        return milliseconds;
    }

    double key(int key, Qt::KeyboardModifiers modifiers = {}) const {
        return untilShown(
            [this, key, modifiers] { QTest::keyClick(pane_, Qt::Key(key), modifiers); });
    }

    QRect caretInView() const {
        return pane_->inputMethodQuery(Qt::ImCursorRectangle)
            .toRect()
            .translated(-pane_->viewport()->pos());
    }

private:
    // The caret, the selection's other end and the view.
    std::tuple<qint64, qint64, int, int> state() const {
        return std::tuple(pane_->inputMethodQuery(Qt::ImAbsolutePosition).toLongLong(),
                          pane_->inputMethodQuery(Qt::ImAnchorPosition).toLongLong(),
                          pane_->horizontalScrollBar()->value(),
                          pane_->verticalScrollBar()->value());
    }

    QAbstractScrollArea *pane_;
    PaintCounter paints_;
};

// The width of a text added up from the advances of its characters in floating point, apart
// from the text layout, whose coordinates may end short of it.
double widthOf(const QString &text, const QFont &font) {
    const QFontMetricsF metrics(font);
    QHash<char32_t, double> advances;
    double width = 0;
    for (const char32_t character : QStringView(text).toUcs4()) {
        auto advance = advances.constFind(character);
        if (advance == advances.cend())
            advance = advances.insert(character,
                                      metrics.horizontalAdvance(QString::fromUcs4(&character, 1)));
        width += *advance;
    }
    return width;
}

// A figure of something shown; where nothing changed (a move that cannot go further, a key the
// full pane refuses) there is none.
void printShown(const char *figure, double milliseconds, const QString &note = {}) {
    if (milliseconds >= 0)
        print(figure, milliseconds, note);
}

// The caret to the end of a longest line: every line of a generated text but the last is of the
// same length, and the last is no longer. Prints whether that end shows where the line ends.
void reachLongestLine(const Measurement &measurement, QAbstractScrollArea *pane) {
    measurement.key(Qt::Key_End, Qt::ControlModifier);
    measurement.key(Qt::Key_Up);
    measurement.key(Qt::Key_End);
    const QString line = pane->inputMethodQuery(Qt::ImSurroundingText).toString();
    const double width = widthOf(line, pane->font());
    const QRect caret = measurement.caretInView();
    const QScrollBar *across = pane->horizontalScrollBar();
    const double scrollReach = double(across->maximum()) + pane->viewport()->width();
    const double caretAt = double(across->value()) + caret.x();
    const double tolerance = 0.02 * width + 20;
    const bool reached = pane->viewport()->rect().intersects(caret) &&
                         scrollReach >= width - tolerance && std::abs(caretAt - width) <= tolerance;
    print("reach", reached ? 1 : 0,
          QStringLiteral("%1 %2 %3")
              .arg(qint64(width))
              .arg(qint64(scrollReach))
              .arg(qint64(caretAt)));
}

int measure(const QString &file) {
    TForm1 window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        qWarning("the window did not become active");
    auto *pane = window.findChild<Pane *>(QStringLiteral("Memo1"));
    pane->setFocus();
    const Measurement measurement(pane);
    const auto read = EditorTextFile::read(file, pane->codePage());
    if (!read.failure.isEmpty())
        qFatal("could not read %s", qPrintable(file));
    // The window showing a screenful of the text is the yardstick for memory, so that the
    // fonts and glyphs every text needs are not counted against the file.
    pane->setBytes(read.bytes.left(screenfulBytes));
    measurement.waitUntilIdle();
    print("base", ProcessFigures::statusKiB("VmRSS:") / 1024.0);

    QElapsedTimer timer;
    timer.start();
    if (!pane->setBytes(read.bytes))
        qFatal("could not open %s", qPrintable(file));
    measurement.waitUntilIdle();
    print("open", timer.nsecsElapsed() / 1e9);

    // An event loop of its own, which sleeps until the caret's timer wakes it, as the window's
    // would; a test's wait wakes every few milliseconds.
    const double processorBefore = ProcessFigures::processorSeconds();
    timer.restart();
    QEventLoop rest;
    QTimer::singleShot(idleMilliseconds, &rest, &QEventLoop::quit);
    rest.exec();
    print("idle", 100 * (ProcessFigures::processorSeconds() - processorBefore) /
                      (timer.nsecsElapsed() / 1e9));
    print("resident", ProcessFigures::statusKiB("VmRSS:") / 1024.0);
    print("peak", ProcessFigures::statusKiB("VmHWM:") / 1024.0);

    printShown("key", measurement.key(Qt::Key_A), QStringLiteral("start"));
    printShown("move", measurement.key(Qt::Key_End, Qt::ControlModifier),
               QStringLiteral("Ctrl+End"));
    printShown("key", measurement.key(Qt::Key_A), QStringLiteral("end"));
    const std::pair<const char *, std::pair<int, Qt::KeyboardModifiers>> moves[] = {
        {"Home", {Qt::Key_Home, {}}},
        {"End", {Qt::Key_End, {}}},
        {"Left", {Qt::Key_Left, {}}},
        {"Right", {Qt::Key_Right, {}}},
        {"Up", {Qt::Key_Up, {}}},
        {"Down", {Qt::Key_Down, {}}},
        {"PageUp", {Qt::Key_PageUp, {}}},
        {"PageDown", {Qt::Key_PageDown, {}}},
        {"Ctrl+Home", {Qt::Key_Home, Qt::ControlModifier}},
        {"Ctrl+End", {Qt::Key_End, Qt::ControlModifier}},
    };
    for (const auto &[name, key] : moves)
        printShown("move", measurement.key(key.first, key.second), QString::fromLatin1(name));
    // On the top line that shows, half way across.
    const QPoint clicked(pane->viewport()->width() / 2, 4 + pane->fontMetrics().height() / 2);
    printShown("click", measurement.untilShown([pane, clicked] {
        QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, clicked);
    }));

    reachLongestLine(measurement, pane);

    timer.restart();
    measurement.key(Qt::Key_A, Qt::ControlModifier);
    measurement.key(Qt::Key_Delete);
    print("delete", timer.nsecsElapsed() / 1e6);
    printShown("undo", measurement.key(Qt::Key_Z, Qt::ControlModifier));
    pane->setModified(false);
    return 0;
}

int generate(const QString &file, const QString &shape, qint64 size) {
    const QByteArray bytes = TextShapes::shape(shape, size);
    QFile out(file);
    if (bytes.isEmpty() || !out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return 1;
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    CodePage::setSystem(CodePage("WINDOWS-31J"));
    QApplication application(argc, argv);
    ApplicationSetup::prepare(application);
    const QStringList arguments = application.arguments();
    if (arguments.value(1) == "generate" && arguments.size() == 5)
        return generate(arguments[2], arguments[3], arguments[4].toLongLong());
    if (arguments.value(1) == "measure" && arguments.size() == 3)
        return measure(arguments[2]);
    std::fprintf(stderr, "usage: %s generate FILE SHAPE BYTES | measure FILE\n", argv[0]);
    return 2;
}
