#pragma once

#include "CodePage.h"
#include "ExactText.h"
#include "LinePainter.h"

#include <QPlainTextEdit>

// A plain-text pane whose text is an editor text file, byte for byte: what setBytes loads,
// bytes() gives back, and copy, cut, paste and drag-and-drop between panes carry the exact bytes
// beside the plain text. A character standing for bytes of its own keeps them in its character
// format, which moves with it through edits, the clipboard and undo, and is honoured only while
// the character is still the one they were recorded for.
class Pane : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit Pane(QWidget *parent = nullptr);

    void setCodePage(const CodePage &codePage);
    CodePage codePage() const { return codePage_; }

    // The whole text as editor-text-file bytes (CR LF line breaks).
    QByteArray bytes() const;
    // Replaces the whole text unless bytes() already equals it; then the caret is at the start
    // and the pane is unmodified, as after any load. Returns whether it replaced. When it did
    // not, the modified flag is left as it was, for the caller to clear.
    bool setBytes(const QByteArray &bytes);

    // Undoes the last edit and leaves the pane modified, even where that brings back the text as
    // it was loaded or saved; it hides the base class's undo, which would call that unmodified.
    void undo();

    // The clipboard formats that carry the exact bytes, and the code page they are in.
    static QString bytesMimeType();
    static QString codePageMimeType();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    QMimeData *createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    QByteArray bytesBetween(int start, int end) const;
    QList<ExactText::Span> spansBetween(int start, int end) const;
    bool holdsSpans() const;
    void markSpans(const QList<ExactText::Span> &spans, int offset);

    CodePage codePage_;
    LinePainter linePainter_;
};
