// Opening and saving editor text files through the real path into a real pane, beside a bare
// QPlainTextEdit given the same text through setPlainText. Each measurement is its own process,
// so that its peak memory is its own; run-textfile drives them and compares.
//
//   textfilebench generate FOLDER MEGABYTES   writes japanese-N.cp932.txt and japanese-N.utf8.txt
//   textfilebench garbled FOLDER MEGABYTES    writes garbled-N.bin, random bytes but NUL
//   textfilebench open FILE                   EditorTextFile::read + Pane::setBytes
//   textfilebench save FILE                   after opening: Pane::bytes + EditorTextFile::write
//   textfilebench bare FILE.utf8.txt          QFile::readAll + fromUtf8 + setPlainText
//   textfilebench type FILE                   after opening: one key typed at the end and middle
// Each but generate prints: <seconds> <resident KiB before> <peak resident KiB>
#include "CodePage.h"
#include "EditorTextFile.h"
#include "ExactText.h"
#include "JapaneseText.h"
#include "Pane.h"
#include "ProcessFigures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTest>

#include <cstdio>

namespace {

const CodePage cp932("WINDOWS-31J");

// Everything the pane has to do before it waits for input again: posted events, layout and a
// paint of what shows.
void waitUntilIdle(QAbstractScrollArea &pane) {
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    pane.viewport()->repaint();
}

int generate(const QString &folder, int megabytes) {
    const QByteArray bytes = japaneseText(qint64(megabytes) * 1000 * 1000);
    const ExactText::Decoded decoded = ExactText::decode(bytes, cp932);
    const QString base = folder + "/japanese-" + QString::number(megabytes);
    QFile cp932File(base + ".cp932.txt");
    QFile utf8File(base + ".utf8.txt");
    if (!decoded.spans.isEmpty() || !cp932File.open(QIODevice::WriteOnly) ||
        !utf8File.open(QIODevice::WriteOnly))
        return 1;
    cp932File.write(bytes);
    utf8File.write(decoded.text.toUtf8().replace("\n", "\r\n"));
    return 0;
}

// Bytes as a binary file has them, without NUL (which would end the text): most are no
// character, so nearly every character of the pane stands for bytes of its own.
int generateGarbled(const QString &folder, int megabytes) {
    QRandomGenerator random(31);
    QByteArray bytes(qint64(megabytes) * 1000 * 1000, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(random.bounded(1, 256));
    QFile file(folder + "/garbled-" + QString::number(megabytes) + ".bin");
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() ? 0 : 1;
}

void report(double seconds, long residentBefore) {
    std::printf("%.4f %ld %ld\n", seconds, residentBefore, ProcessFigures::statusKiB("VmHWM:"));
}

// As the window's Open does: the bytes read are gone once the handler returns to the event loop.
void open(Pane &pane, const QString &file) {
    {
        const auto result = EditorTextFile::read(file, cp932);
        if (!result.failure.isEmpty() || !pane.setBytes(result.bytes))
            qFatal("could not open %s", qPrintable(file));
        pane.setModified(false);
    }
    waitUntilIdle(pane);
}

double typeOneKey(Pane &pane, QTextCursor::MoveOperation where) {
    pane.moveCursor(where);
    if (where == QTextCursor::Start)
        pane.moveCursor(QTextCursor::Down, QTextCursor::MoveAnchor);
    QElapsedTimer timer;
    timer.start();
    QTest::keyClick(&pane, Qt::Key_A);
    waitUntilIdle(pane);
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char **argv) {
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 3)
        return 2;
    const QString mode = arguments[1];
    const QString file = arguments[2];
    if (mode == "generate")
        return generate(file, arguments.value(3).toInt());
    if (mode == "garbled")
        return generateGarbled(file, arguments.value(3).toInt());

    Pane pane;
    pane.setCodePage(cp932);
    QPlainTextEdit bare;
    QAbstractScrollArea &shown = mode == "bare" ? static_cast<QAbstractScrollArea &>(bare) : pane;
    shown.resize(800, 600);
    shown.show();
    waitUntilIdle(shown);
    const long residentBefore = ProcessFigures::statusKiB("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    if (mode == "open") {
        open(pane, file);
    } else if (mode == "bare") {
        QFile input(file);
        if (!input.open(QIODevice::ReadOnly))
            return 1;
        bare.setPlainText(QString::fromUtf8(input.readAll()));
        waitUntilIdle(bare);
    } else if (mode == "save") {
        open(pane, file);
        timer.restart();
        const QString failure = EditorTextFile::write(file + ".saved", pane.bytes());
        if (!failure.isEmpty())
            qFatal("%s", qPrintable(failure));
    } else if (mode == "type") {
        open(pane, file);
        const double atEnd = typeOneKey(pane, QTextCursor::End);
        const double inMiddle = typeOneKey(pane, QTextCursor::Start);
        std::printf("%.4f %.4f\n", atEnd, inMiddle);
        return 0;
    } else {
        return 2;
    }
    report(timer.nsecsElapsed() / 1e9, residentBefore);
    return 0;
}
