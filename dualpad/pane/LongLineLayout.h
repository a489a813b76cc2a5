#pragma once

#include <QPlainTextDocumentLayout>

// The pane's document layout. A line of many thousand characters costs the text layout a pass over
// all of them each time it is laid out or painted, unless the layout keeps what it worked out;
// this one keeps it for such lines, so that a caret blinking on one, or a repaint, costs only
// the part that shows.
class LongLineLayout : public QPlainTextDocumentLayout {
    Q_OBJECT

public:
    explicit LongLineLayout(QTextDocument *document);

    // Lines at least this long keep their layout between passes.
    static constexpr int longLine = 4096;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;
};
