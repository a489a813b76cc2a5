// Texts of every shape in the editor window: each opened into the left pane of the real window,
// then how the window answers. run-shapes drives it on a private X server and checks the targets.
//
//   shapesbench generate FILE SHAPE BYTES   writes a text of that shape (see TextShapes.h) in
//                                           the code page; "columns-sjis" is "columns-ja" left
//                                           in code page 932 whatever the code page
//   shapesbench decode FILE                 prints "decode <seconds>": reading the file and
//                                           converting it to UTF-16 through the converter in
//                                           one go, an invalid byte skipped, as the floor of
//                                           an open
//   shapesbench measure FILE                prints, one a line, as it gets them:
//     base <MiB>           resident memory with the window showing the file's first 4 KiB, before
//                          the file is read
//     open <seconds>       from reading the file until the pane has shown it and the process is
//                          idle (no 50 ms in which it used more than a fifth of a processor, for
//                          300 ms)
//     focused <1|0>        whether the window was active and the pane had the focus at rest
//     blinks <count>       the pane's paints at rest: a blinking caret paints twice a second
//     idle <percent>       processor use over 10 s after that, the caret blinking
//     resident <MiB>       resident memory then, the file's bytes read for the pane dropped
//     peak <MiB>           peak resident memory until then
//     key <ms> <where>     a typed character until painted: at the start, at the end of a
//                          longest line and at the end of the text
//     reach <1|0> <note>   whether the end of a longest line is reached: once the caret is there
//                          it shows in the view, one character to its left it stands that
//                          character's advance further left, and a click there puts it there
//     move <ms> <key>      a caret move until painted, for each move that moved the caret:
//                          arrows, Home, Page Up and Ctrl+Home from the end of a longest line,
//                          and the opposite move back
//     click <ms>           from the end of a longest line, a click half way across the view on
//                          the line above, until the caret is painted there
//     delete <ms>          select all, then Delete, until painted
//     undo <ms>            the undo of that until painted
//     after-undo <ms> <what>  right after that undo, a key at the end of the text; then each
//                          of Left, Up, Home, Ctrl+Home and a click, each right after select all,
//                          Delete and its undo again; until painted
//   shapesbench serve FILE [qt]             shows the file, the caret at its end, in the editor
//                          window, or with qt in a window of Qt's own text panes where the
//                          editor's panes show, the left one holding the same text, not wrapping;
//                          the caret not blinking; prints
//                          "ready <window id>" once quiet, for key_probe to type into
// The code page is CODE_PAGE's (WINDOWS-31J unless given, or UTF-8).
// The pane is driven through the keys, the mouse and its input-method queries only (the caret,
// the anchor, the caret's rectangle and the text around it), so that this measures any pane that
// keeps the window's keys.
#include "ApplicationSetup.h"
#include "CodePage.h"
#include "Converter.h"
#include "EditorTextFile.h"
#include "ExactText.h"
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
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <functional>
#include <tuple>

namespace {

constexpr int idleMilliseconds = 10'000;
constexpr qsizetype screenfulBytes = 4096;

void print(const char *figure, double value, const QString &note = {}) {
    std::printf("%s %.3f %s\n", figure, value, qPrintable(note));
    std::fflush(stdout);
}

// Runs the event loop until the process has been quiet for a stretch, and gives the
// milliseconds of `since` at the end of its last busy sample (none: its elapsed time on entry).
// Work that a pane leaves to timers after a load is part of the load; a caret's blink of a few
// milliseconds is too short to count as busy.
double untilQuiet(const QElapsedTimer &since) {
    constexpr int sampleMilliseconds = 50;
    constexpr double busyShare = 0.2;
    constexpr int quietSamples = 6;
    double lastBusy = since.nsecsElapsed() / 1e6;
    double processor = ProcessFigures::processorSeconds();
    int quiet = 0;
    QEventLoop loop;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        const double now = ProcessFigures::processorSeconds();
        if (now - processor > busyShare * sampleMilliseconds / 1e3) {
            lastBusy = since.nsecsElapsed() / 1e6;
            quiet = 0;
        } else if (++quiet == quietSamples) {
            loop.quit();
        }
        processor = now;
    });
    sampler.setTimerType(Qt::PreciseTimer);
    sampler.start(sampleMilliseconds);
    loop.exec();
    return lastBusy;
}

// Times what the pane does for a key or a click until the paint that shows it.
class Measurement {
public:
    explicit Measurement(QAbstractScrollArea *pane)
        : pane_(pane)
        , paints_(pane->viewport()) {}

    int paints() const { return paints_.paints(); }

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

    double click(const QPoint &inView) const {
        return untilShown([this, inView] {
            QTest::mouseClick(pane_->viewport(), Qt::LeftButton, {}, inView);
        });
    }

    qint64 position() const { return query(Qt::ImAbsolutePosition).toLongLong(); }
    QString surroundingText() const { return query(Qt::ImSurroundingText).toString(); }

    QRect caretInView() const {
        return query(Qt::ImCursorRectangle).toRect().translated(-pane_->viewport()->pos());
    }

    // The caret to the end of a longest line: every line of a generated text but the last is of
    // the same length, and the last is no longer. Where it is there already, nothing is pressed.
    void toLongestLineEnd(qint64 lineEnd = -1) const {
        if (lineEnd >= 0 && position() == lineEnd && !hasSelection())
            return;
        key(Qt::Key_End, Qt::ControlModifier);
        key(Qt::Key_Up);
        key(Qt::Key_End);
    }

private:
    QVariant query(Qt::InputMethodQuery query) const { return pane_->inputMethodQuery(query); }
    // The anchor and the caret's position in the surrounding text are counted from its start.
    qint64 anchor() const {
        return position() + query(Qt::ImAnchorPosition).toLongLong() -
               query(Qt::ImCursorPosition).toLongLong();
    }
    bool hasSelection() const { return anchor() != position(); }

    // The caret, the selection's other end and where the caret shows, which moves with the view.
    std::tuple<qint64, qint64, QRect> state() const {
        return std::tuple(position(), anchor(), caretInView());
    }

    QAbstractScrollArea *pane_;
    PaintCounter paints_;
};

// A figure of something shown; where nothing changed (a move that cannot go further, a key the
// full pane refuses) there is none.
void printShown(const char *figure, double milliseconds, const QString &note = {}) {
    if (milliseconds >= 0)
        print(figure, milliseconds, note);
}

// With the caret at the end of a longest line, whether that end is reached: the caret shows in
// the view, one character to the left it stands that character's advance further left, and a
// click at that place puts it there. A layout whose coordinates end short of the line fails
// one of these. Leaves the caret at the line's end. Prints reach and says which failed.
void reachLineEnd(const Measurement &measurement, QAbstractScrollArea *pane) {
    const qint64 lineEnd = measurement.position();
    const QRect atEnd = measurement.caretInView();
    const bool shown = pane->viewport()->rect().intersects(atEnd);
    const QString line = measurement.surroundingText();
    if (line.isEmpty()) {
        print("reach", shown ? 1 : 0, shown ? u"empty line shown"_qs : u"empty line not shown"_qs);
        return;
    }
    const qsizetype lastLength = line.back().isLowSurrogate() && line.size() > 1 ? 2 : 1;
    const double advance = QFontMetricsF(pane->font()).horizontalAdvance(line.right(lastLength));
    measurement.key(Qt::Key_Left);
    const qint64 before = measurement.position();
    const QRect beforeEnd = measurement.caretInView();
    const double step = atEnd.x() - beforeEnd.x();
    const bool placed = std::abs(step - advance) <= std::max(2.0, advance / 4);
    measurement.key(Qt::Key_Right);
    measurement.click(QPoint(beforeEnd.x() + int(advance / 4), beforeEnd.center().y()));
    const qint64 clicked = measurement.position();
    measurement.toLongestLineEnd(lineEnd);
    print("reach", shown && placed && clicked == before ? 1 : 0,
          QStringLiteral("at %1: caret %2 the view at x %3, %4 px from the character before "
                         "(advance %5 px); a click there gave %6 for %7")
              .arg(lineEnd)
              .arg(shown ? u"in"_qs : u"outside"_qs)
              .arg(atEnd.x())
              .arg(step)
              .arg(advance, 0, 'f', 1)
              .arg(clicked)
              .arg(before));
}

// The window with a screenful of the file, before the file is read, is the yardstick for
// memory, so that the fonts and glyphs every text needs are not counted against the file.
double baseMemory(Pane *pane, const QString &file, const Measurement &measurement) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        qFatal("could not read %s", qPrintable(file));
    pane->setBytes(in.read(screenfulBytes));
    measurement.waitUntilIdle();
    return ProcessFigures::statusKiB("VmRSS:") / 1024.0;
}

// Reads the file into the pane as the window's Open does, and drops the bytes read, as that
// does. The seconds until shown and the process is quiet.
double open(Pane *pane, const QString &file, const Measurement &measurement) {
    QElapsedTimer timer;
    timer.start();
    {
        const auto read = EditorTextFile::read(file, pane->codePage());
        if (!read.failure.isEmpty() || !pane->setBytes(read.bytes))
            qFatal("could not open %s", qPrintable(file));
    }
    measurement.waitUntilIdle();
    return untilQuiet(timer) / 1e3;
}

// Processor use at rest, in an event loop of its own, which sleeps until the caret's timer wakes
// it, as the window's would; a test's wait wakes every few milliseconds.
void rest(const QWidget &window, const QWidget *pane, const Measurement &measurement) {
    print("focused", window.isActiveWindow() && QApplication::focusWidget() == pane ? 1 : 0);
    const int paintsBefore = measurement.paints();
    const double processorBefore = ProcessFigures::processorSeconds();
    QElapsedTimer timer;
    timer.start();
    QEventLoop loop;
    QTimer::singleShot(idleMilliseconds, &loop, &QEventLoop::quit);
    loop.exec();
    const double processor = ProcessFigures::processorSeconds() - processorBefore;
    print("blinks", measurement.paints() - paintsBefore);
    print("idle", 100 * processor / (timer.nsecsElapsed() / 1e9));
}

// Every caret move in pairs, the first from the end of a longest line and the second back, so
// that each starts far along that line or goes there: End from the line's start, Ctrl+End from
// the text's.
void moves(const Measurement &measurement) {
    using Move = std::pair<const char *, std::pair<int, Qt::KeyboardModifiers>>;
    const std::pair<Move, Move> pairs[] = {
        {{"Left", {Qt::Key_Left, {}}}, {"Right", {Qt::Key_Right, {}}}},
        {{"Up", {Qt::Key_Up, {}}}, {"Down", {Qt::Key_Down, {}}}},
        {{"Home", {Qt::Key_Home, {}}}, {"End", {Qt::Key_End, {}}}},
        {{"PageUp", {Qt::Key_PageUp, {}}}, {"PageDown", {Qt::Key_PageDown, {}}}},
        {{"Ctrl+Home", {Qt::Key_Home, Qt::ControlModifier}},
         {"Ctrl+End", {Qt::Key_End, Qt::ControlModifier}}},
    };
    const qint64 lineEnd = measurement.position();
    for (const auto &pair : pairs) {
        measurement.toLongestLineEnd(lineEnd);
        for (const auto &[name, key] : {pair.first, pair.second})
            printShown("move", measurement.key(key.first, key.second), QString::fromLatin1(name));
    }
    measurement.toLongestLineEnd(lineEnd);
}

// From the end of a longest line, a click half way across the view on the line above, or on
// that line where it is the top one that shows: far along a long line wherever there is one.
double clickFarAlong(const Measurement &measurement, const QAbstractScrollArea *pane) {
    const QRect caret = measurement.caretInView();
    const int above = caret.center().y() - caret.height();
    return measurement.click(
        QPoint(pane->viewport()->width() / 2, above >= 0 ? above : caret.center().y()));
}

void afterUndo(const Measurement &measurement, const QAbstractScrollArea *pane);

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
    print("base", baseMemory(pane, file, measurement));
    print("open", open(pane, file, measurement));
    rest(window, pane, measurement);
    print("resident", ProcessFigures::statusKiB("VmRSS:") / 1024.0);
    print("peak", ProcessFigures::statusKiB("VmHWM:") / 1024.0);

    printShown("key", measurement.key(Qt::Key_A), QStringLiteral("start"));
    measurement.toLongestLineEnd();
    reachLineEnd(measurement, pane);
    moves(measurement);
    printShown("click", clickFarAlong(measurement, pane));
    measurement.toLongestLineEnd();
    printShown("key", measurement.key(Qt::Key_A), QStringLiteral("longest-line-end"));
    measurement.key(Qt::Key_End, Qt::ControlModifier);
    printShown("key", measurement.key(Qt::Key_A), QStringLiteral("end"));

    const double selected = measurement.key(Qt::Key_A, Qt::ControlModifier);
    const double deleted = measurement.key(Qt::Key_Delete);
    if (selected >= 0 && deleted >= 0)
        print("delete", selected + deleted);
    printShown("undo", measurement.key(Qt::Key_Z, Qt::ControlModifier));
    afterUndo(measurement, pane);
    pane->setModified(false);
    return 0;
}

// Right after the undo of a deletion of the whole text: a key at the end of the text, each caret
// move from there and a click, each after an undo of its own.
void afterUndo(const Measurement &measurement, const QAbstractScrollArea *pane) {
    const auto deleteAndUndo = [&measurement] {
        measurement.key(Qt::Key_A, Qt::ControlModifier);
        measurement.key(Qt::Key_Delete);
        measurement.key(Qt::Key_Z, Qt::ControlModifier);
    };
    printShown("after-undo", measurement.key(Qt::Key_A), QStringLiteral("key"));
    const std::pair<const char *, std::pair<int, Qt::KeyboardModifiers>> moves[] = {
        {"Left", {Qt::Key_Left, {}}},
        {"Up", {Qt::Key_Up, {}}},
        {"Home", {Qt::Key_Home, {}}},
        {"Ctrl+Home", {Qt::Key_Home, Qt::ControlModifier}},
    };
    for (const auto &[name, key] : moves) {
        deleteAndUndo();
        printShown("after-undo", measurement.key(key.first, key.second), QString::fromLatin1(name));
    }
    deleteAndUndo();
    printShown("after-undo", clickFarAlong(measurement, pane), QStringLiteral("click"));
}

// The window typed into from outside; the caret does not blink, so that every paint is a key's.
int serve(const QString &file, bool qtPane) {
    QApplication::setCursorFlashTime(0);
    TForm1 window;
    auto *pane = window.findChild<Pane *>(QStringLiteral("Memo1"));
    const auto read = EditorTextFile::read(file, pane->codePage());
    if (!read.failure.isEmpty())
        qFatal("could not read %s", qPrintable(file));
    QWidget qtWindow;
    QWidget *shown = &window;
    QWidget *typed = pane;
    if (qtPane) {
        // Qt's panes where the editor's show, of the same size.
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return 1;
        qtWindow.setGeometry(window.geometry());
        for (const Pane *place : window.findChildren<Pane *>()) {
            auto *text = new QPlainTextEdit(&qtWindow);
            text->setGeometry(QRect(place->mapTo(&window, QPoint()), place->size()));
            if (place == pane)
                typed = text;
        }
        window.hide();
        auto *qtText = static_cast<QPlainTextEdit *>(typed);
        qtText->setFont(pane->font());
        qtText->setLineWrapMode(QPlainTextEdit::NoWrap);
        qtText->setPlainText(ExactText::decode(read.bytes, pane->codePage()).text);
        shown = &qtWindow;
    } else if (!pane->setBytes(read.bytes)) {
        qFatal("could not open %s", qPrintable(file));
    }
    shown->show();
    if (!QTest::qWaitForWindowExposed(shown))
        return 1;
    shown->activateWindow();
    if (!QTest::qWaitForWindowActive(shown))
        qWarning("the window did not become active");
    typed->setFocus();
    QTest::keyClick(typed, Qt::Key_End, Qt::ControlModifier);
    QElapsedTimer timer;
    timer.start();
    untilQuiet(timer);
    std::printf("ready %llu\n", static_cast<unsigned long long>(shown->winId()));
    std::fflush(stdout);
    return QApplication::exec();
}

// The shape's text of code page 932 in the process's code page, no larger than size: cut at a
// character's start, never between CR and LF.
QByteArray inCodePage(const QByteArray &cp932, qint64 size) {
    const CodePage codePage = CodePage::system();
    if (codePage.name() == "WINDOWS-31J")
        return cp932;
    const ExactText::Decoded decoded = ExactText::decode(cp932, CodePage("WINDOWS-31J"));
    QByteArray bytes = ExactText::encode(decoded.text, {}, codePage);
    if (bytes.size() <= size)
        return bytes;
    qsizetype end = size;
    while (end > 0 && (uchar(bytes[end]) & 0xc0) == 0x80)
        --end;
    if (end > 0 && bytes[end - 1] == '\r')
        --end;
    bytes.truncate(end);
    return bytes;
}

int generate(const QString &file, const QString &shape, qint64 size) {
    const bool sjis = shape == QLatin1String("columns-sjis");
    const QByteArray cp932 = TextShapes::shape(sjis ? u"columns-ja"_qs : shape, size);
    const QByteArray bytes = sjis ? cp932 : inCodePage(cp932, size);
    QFile out(file);
    if (bytes.isEmpty() || !out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return 1;
    return 0;
}

int decode(const QString &file) {
    QElapsedTimer timer;
    timer.start();
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray bytes = in.readAll();
    const auto converter = Converter::open(CodePage::system().name());
    QString units(bytes.size(), Qt::Uninitialized);
    auto *output = reinterpret_cast<char16_t *>(units.data());
    qsizetype produced = 0;
    for (qsizetype at = 0; at < bytes.size();) {
        const auto result = converter->decode(bytes.constData() + at, bytes.size() - at,
                                              output + produced, units.size() - produced);
        at += result.consumed + (result.stop == Converter::Stop::None ? 0 : 1);
        produced += result.produced;
        if (result.stop == Converter::Stop::OutputFull)
            return 1;
    }
    units.resize(produced);
    print("decode", timer.nsecsElapsed() / 1e9);
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    const QByteArray codePage = qgetenv("CODE_PAGE");
    CodePage::setSystem(CodePage(codePage.isEmpty() ? "WINDOWS-31J" : codePage));
    QApplication application(argc, argv);
    ApplicationSetup::prepare(application);
    const QStringList arguments = application.arguments();
    if (arguments.value(1) == "generate" && arguments.size() == 5)
        return generate(arguments[2], arguments[3], arguments[4].toLongLong());
    if (arguments.value(1) == "measure" && arguments.size() == 3)
        return measure(arguments[2]);
    if (arguments.value(1) == "decode" && arguments.size() == 3)
        return decode(arguments[2]);
    if (arguments.value(1) == "serve" && (arguments.size() == 3 || arguments.value(3) == "qt"))
        return serve(arguments[2], arguments.size() == 4);
    std::fprintf(
        stderr,
        "usage: %s generate FILE SHAPE BYTES | measure FILE | decode FILE | serve FILE [qt]\n",
        argv[0]);
    return 2;
}
