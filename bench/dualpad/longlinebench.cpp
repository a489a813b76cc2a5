// Long lines in the editor window: a file whose text is one line of megabytes, beside the same
// bytes in lines of 80 columns, opened into the left pane of the real window, and how the window
// answers afterwards. run-longline drives it on a private X server and checks the targets.
//
//   longlinebench generate FOLDER MEGABYTES   writes oneline-N.txt and columns-N.txt
//   longlinebench measure FILE                prints, one a line, as it gets them:
//     open <seconds>       from reading the file until the pane has shown it and is idle
//     idle <percent>       processor use of the process over 3 s after that, the caret blinking
//     key <milliseconds>   from a key press until the pane has painted the typed character
//                          (the slower of typing at the start and at the end of the text)
//     menu <milliseconds>  from a click on the menu bar until the menu has painted
//     peak <MiB>           peak resident memory
#include "ApplicationSetup.h"
#include "CodePage.h"
#include "EditorTextFile.h"
#include "JapaneseText.h"
#include "PaintCounter.h"
#include "Pane.h"
#include "ProcessFigures.h"
#include "TextShapes.h"
#include "Unit1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <cstdio>
#include <limits>

namespace {

int generate(const QString &folder, int megabytes) {
    const QByteArray line = japaneseText(qint64(megabytes) * 1000 * 1000, false);
    const QString suffix = QString::number(megabytes) + ".txt";
    QFile oneLine(folder + "/oneline-" + suffix);
    QFile columns(folder + "/columns-" + suffix);
    if (!oneLine.open(QIODevice::WriteOnly) || !columns.open(QIODevice::WriteOnly))
        return 1;
    oneLine.write(line);
    columns.write(TextShapes::inLines(line, 80, true, std::numeric_limits<qint64>::max()));
    return 0;
}

void waitUntilIdle(Pane *pane) {
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    pane->viewport()->repaint();
}

void print(const char *figure, double value) {
    std::printf("%s %.2f\n", figure, value);
    std::fflush(stdout);
}

double typeShown(Pane *pane, PaintCounter &counter) {
    const int before = counter.paints();
    QElapsedTimer timer;
    timer.start();
    QTest::keyClick(pane, Qt::Key_A);
    counter.waitForPaint(before);
    const double milliseconds = timer.nsecsElapsed() / 1e6;
    waitUntilIdle(pane);
    return milliseconds;
}

double menuShown(QMainWindow &window) {
    QMenuBar *bar = window.menuBar();
    QAction *first = bar->actions().constFirst();
    PaintCounter counter(first->menu());
    QElapsedTimer timer;
    timer.start();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(first).center());
    counter.waitForPaint(0);
    const double milliseconds = timer.nsecsElapsed() / 1e6;
    first->menu()->close();
    return milliseconds;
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
    waitUntilIdle(pane);

    QElapsedTimer timer;
    timer.start();
    {
        const auto result = EditorTextFile::read(file, pane->codePage());
        if (!result.failure.isEmpty() || !pane->setBytes(result.bytes))
            qFatal("could not open %s", qPrintable(file));
    }
    waitUntilIdle(pane);
    print("open", timer.nsecsElapsed() / 1e9);

    const double processorBefore = ProcessFigures::processorSeconds();
    timer.restart();
    QTest::qWait(3000);
    print("idle", 100 * (ProcessFigures::processorSeconds() - processorBefore) /
                      (timer.nsecsElapsed() / 1e9));

    PaintCounter counter(pane->viewport());
    const double atStart = typeShown(pane, counter);
    pane->moveCursor(QTextCursor::End);
    waitUntilIdle(pane);
    const double atEnd = typeShown(pane, counter);
    print("key", std::max(atStart, atEnd));

    print("menu", menuShown(window));
    print("peak", ProcessFigures::statusKiB("VmHWM:") / 1024.0);
    pane->setModified(false);
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    CodePage::setSystem(CodePage("WINDOWS-31J"));
    QApplication application(argc, argv);
    ApplicationSetup::prepare(application);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 3)
        return 2;
    if (arguments[1] == "generate")
        return generate(arguments[2], arguments.value(3).toInt());
    if (arguments[1] == "measure")
        return measure(arguments[2]);
    return 2;
}
