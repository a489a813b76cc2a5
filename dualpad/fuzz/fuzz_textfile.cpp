// libFuzzer target for the editor text file: reading never fails on any bytes, and saving what
// was read gives back exactly the bytes after the reading rules, in a double-byte code page
// (through the derived table) and in UTF-8 (through the converter).
#include "CodePage.h"
#include "EditorTextFile.h"
#include "ExactText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool condition, const char *what) {
    if (!condition) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}

// The reading rules as plainly as they are said, one byte at a time, to check the fast reader.
QByteArray readingRulesByteByByte(const QByteArray &raw, const CodePage &codePage) {
    QByteArray text;
    for (qsizetype at = 0; at < raw.size() && raw[at] != '\0'; ++at) {
        const unsigned char byte = raw[at];
        if (codePage.isLeadByte(byte)) {
            text.append(char(byte));
            if (at + 1 < raw.size() && raw[at + 1] != '\0')
                text.append(raw[++at]);
        } else if (byte == '\r' || byte == '\n') {
            text.append("\r\n");
            at += byte == '\r' && at + 1 < raw.size() && raw[at + 1] == '\n';
        } else {
            text.append(char(byte));
        }
    }
    return text;
}

void checkSpans(const ExactText::Decoded &decoded) {
    qsizetype done = 0;
    for (const ExactText::Span &span : decoded.spans) {
        require(span.position >= done && span.length > 0 &&
                    span.position + span.length <= decoded.text.size() && !span.bytes.isEmpty(),
                "spans in order, inside the text");
        done = span.position + span.length;
    }
}

QString scratchFolder() {
    // Saving is atomic and syncs the file; memory-backed storage keeps that quick.
    static const QString folder = QDir("/dev/shm").exists() ? "/dev/shm" : QDir::tempPath();
    return folder;
}

void checkFiles(const QByteArray &raw, const QByteArray &text, const CodePage &codePage) {
    const QString path =
        scratchFolder() + "/dualpad-fuzz-" + QString::number(QCoreApplication::applicationPid());
    QFile file(path);
    require(file.open(QIODevice::WriteOnly) && file.write(raw) == raw.size(), "fixture written");
    file.close();
    const EditorTextFile::ReadResult read = EditorTextFile::read(path, codePage);
    require(read.failure.isEmpty() && read.bytes == text, "read gives the text after the rules");
    const ExactText::Decoded decoded = ExactText::decode(read.bytes, codePage);
    require(EditorTextFile::write(path, ExactText::encode(decoded.text, decoded.spans, codePage))
                .isEmpty(),
            "write succeeds");
    require(file.open(QIODevice::ReadOnly) && file.readAll() == text, "written file is the text");
    file.close();
    QFile::remove(path);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const CodePage codePages[] = {CodePage("CP932"), CodePage("UTF-8")};
    const QByteArray raw = QByteArray::fromRawData(reinterpret_cast<const char *>(data), size);
    for (const CodePage &codePage : codePages) {
        const QByteArray text = EditorTextFile::applyReadingRules(raw, codePage);
        require(text == readingRulesByteByByte(raw, codePage), "rules as said");
        require(EditorTextFile::applyReadingRules(text, codePage) == text, "rules settle");
        const ExactText::Decoded decoded = ExactText::decode(text, codePage);
        checkSpans(decoded);
        require(ExactText::encode(decoded.text, decoded.spans, codePage) == text,
                "saving what was read gives the bytes after the rules");
        if (size % 16 == 0)
            checkFiles(raw, text, codePage);
    }
    return 0;
}
