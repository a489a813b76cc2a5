#pragma once

#include "CodePage.h"
#include "ExactText.h"
#include "LinePainter.h"

#include <QPlainTextEdit>

#include <functional>

// A plain-text pane whose text is an editor text file, byte for byte: what setBytes loads,
// bytes() gives back, and copy, cut, paste and drag-and-drop between panes carry the exact bytes
// beside the plain text. A character standing for bytes of its own keeps them in its character
// format, which moves with it through edits, the clipboard and undo, and is honoured only while
// the character is still the one they were recorded for. Enter is the text's only line break: text
// from another program (pasted, dropped, typed or committed by an input method) ends at its first
// NUL, as a file's does, and what shows as a line break in it becomes one. The pane holds at most
// its maximum in bytes of the file.
class Pane : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit Pane(QWidget *parent = nullptr);

    void setCodePage(const CodePage &codePage);
    CodePage codePage() const { return codePage_; }

    // The file the pane was last read from or saved to, empty for a new pane. It shows as the
    // pane's tooltip, as plain text, which screen readers give as the pane's description.
    void setFilePath(const QString &path);
    QString filePath() const { return filePath_; }

    // Whether the text holds changes that its file does not: every edit sets it, an undo too.
    void setModified(bool modified) { document()->setModified(modified); }
    bool isModified() const { return document()->isModified(); }

    // The largest text the pane holds, in bytes of the file; an insert that would take it past
    // that is refused as a whole. Loading is measured by the caller.
    void setMaximumBytes(qsizetype maximum) { maximumBytes_ = maximum; }
    qsizetype maximumBytes() const { return maximumBytes_; }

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
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    QMimeData *createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    QByteArray bytesBetween(int start, int end) const;
    QList<ExactText::Span> spansBetween(int start, int end) const;
    bool holdsSpans() const;
    void markSpans(const QList<ExactText::Span> &spans, int offset);

    qsizetype bytesOf(const QString &text) const;
    bool insertWithinMaximum(qsizetype insertedBytes, const std::function<void()> &insert);
    void insertLineBreak();
    bool hasRoomFor(qsizetype addedBytes);
    void noteContentsChange(int position, int removed, int added);

    CodePage codePage_;
    QString filePath_;
    qsizetype maximumBytes_;
    // The size of the text in bytes of the file, or more where it is not exact: it grows by
    // what each edit adds, but only a measured insert takes off what it replaces. The whole
    // text is counted again only when this bound leaves no room.
    qsizetype sizeBound_ = 0;
    bool sizeIsExact_ = true;
    bool measuring_ = false;
    bool changedWhileMeasuring_ = false;
    LinePainter linePainter_;
};
