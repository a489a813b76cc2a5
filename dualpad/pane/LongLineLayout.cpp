#include "LongLineLayout.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

LongLineLayout::LongLineLayout(QTextDocument *document)
    : QPlainTextDocumentLayout(document) {}

void LongLineLayout::documentChanged(int from, int charsRemoved, int charsAdded) {
    // Before the base class lays the changed lines out, which frees what it worked out unless
    // the line's layout is told to keep it.
    const QTextBlock last = document()->findBlock(from + charsAdded);
    for (QTextBlock block = document()->findBlock(from); block.isValid(); block = block.next()) {
        if (block.length() >= longLine)
            block.layout()->setCacheEnabled(true);
        if (block == last)
            break;
    }
    QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
}
