#pragma once

#include "CodePage.h"
#include "ExactText.h"
#include "PaneLayout.h"
#include "PaneText.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QTextCursor>

#include <functional>

class QMimeData;
class QMenu;

// A plain-text pane whose text is an editor text file, byte for byte: what setBytes loads,
// bytes() gives back, and copy, cut, paste and drag-and-drop between panes carry the exact bytes
// beside the plain text. Enter is the text's only line break: text from another program (pasted,
// dropped, typed or committed by an input method) ends at its first NUL, as a file's does, and
// what shows as a line break in it becomes one. The pane holds at most its maximum in bytes of the
// file. Lines are never wrapped; the pane lays out and paints only the lines and the part of a
// long line that show, so that any text up to the maximum stays quick, whatever its lines.
//
// Exact bytes from another program go in only where they are what its plain text shows. An edit
// the memory left cannot hold is given up whole, and outOfMemory says so.
//
// Positions are in UTF-16 units of the text, '\n' between lines.
class Pane : public QAbstractScrollArea {
    Q_OBJECT
    Q_PROPERTY(bool tabChangesFocus READ tabChangesFocus WRITE setTabChangesFocus)

public:
    explicit Pane(QWidget *parent = nullptr);
    ~Pane() override;

    void setCodePage(const CodePage &codePage);
    CodePage codePage() const { return codePage_; }

    // The file the pane was last read from or saved to, empty for a new pane. It shows as the
    // pane's tooltip, as plain text, which screen readers give as the pane's description.
    void setFilePath(const QString &path);
    QString filePath() const { return filePath_; }

    // Whether the text holds changes that its file does not: every edit sets it, an undo too.
    void setModified(bool modified);
    bool isModified() const { return modified_; }

    // The largest text the pane holds, in bytes of the file; an insert that would take it past
    // that is refused as a whole. Loading is measured by the caller.
    void setMaximumBytes(qsizetype maximum) { maximumBytes_ = maximum; }
    qsizetype maximumBytes() const { return maximumBytes_; }

    // The whole text as editor-text-file bytes (CR LF line breaks).
    QByteArray bytes() const;
    // Replaces the whole text unless bytes() already equals it; then the caret is at the start
    // and the pane is unmodified, as after any load. Returns whether it replaced. When it did
    // not, the modified flag is left as it was, for the caller to clear. A text the memory left
    // cannot hold throws std::bad_alloc and leaves the pane as it was.
    bool setBytes(const QByteArray &bytes);

    // The text as a text control gives it. setPlainText is a load (unmodified, no history, caret
    // at the start); insertPlainText puts text from outside in place of the selection as one
    // edit, within the maximum.
    QString toPlainText() const;
    void setPlainText(const QString &text);
    void insertPlainText(const QString &text);
    bool isEmpty() const { return text_.isEmpty(); }
    qsizetype textLength() const { return text_.size(); }
    qsizetype lineCount() const { return text_.lineCount(); }
    const PaneText &text() const { return text_; }

    // The caret and the selection: the selection runs from the anchor to the caret.
    qsizetype cursorPosition() const { return position_; }
    qsizetype anchorPosition() const { return anchor_; }
    bool hasSelection() const { return anchor_ != position_; }
    qsizetype selectionStart() const { return std::min(anchor_, position_); }
    qsizetype selectionEnd() const { return std::max(anchor_, position_); }
    QString selectedText() const;
    void setSelection(qsizetype anchor, qsizetype position);
    void setCursorPosition(qsizetype position) { setSelection(position, position); }
    void moveCursor(QTextCursor::MoveOperation operation,
                    QTextCursor::MoveMode mode = QTextCursor::MoveAnchor);
    // Where the caret shows, in the viewport's coordinates.
    QRect cursorRect() const;
    QRect rectOf(qsizetype position) const;
    qsizetype positionAt(const QPoint &viewportPoint) const;
    void ensureCursorVisible();

    // The input method's text being composed, shown at the caret but not yet part of the text.
    QString preeditText() const { return preedit_; }

    bool isUndoAvailable() const { return text_.isUndoAvailable(); }
    bool isRedoAvailable() const { return text_.isRedoAvailable(); }
    void setUndoRedoEnabled(bool enabled) { text_.setUndoEnabled(enabled); }
    bool isUndoRedoEnabled() const { return text_.isUndoEnabled(); }
    bool canPaste() const;

    bool tabChangesFocus() const { return tabChangesFocus_; }
    void setTabChangesFocus(bool changes) { tabChangesFocus_ = changes; }

    // The clipboard formats that carry the exact bytes, and the code page they are in.
    static QString bytesMimeType();
    static QString codePageMimeType();

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

public slots:
    // Undoes the last edit and leaves the pane modified, even where that brings back the text as
    // it was loaded or saved.
    void undo();
    void redo();
    void cut();
    void copy();
    void paste();
    void selectAll();
    void clear();

signals:
    // position, removed and added in units, after the text changed by whatever means.
    void contentsChange(qsizetype position, qsizetype removed, qsizetype added);
    void textChanged();
    void cursorPositionChanged();
    void selectionChanged();
    void modificationChanged(bool modified);
    // An edit, paste, drop, undo, redo, cut or copy was given up for want of memory; the text,
    // the clipboard and the history are as they were.
    void outOfMemory();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void timerEvent(QTimerEvent *event) override;

    virtual QMimeData *createMimeDataFromSelection() const;
    // Asked without fetching the text, which may be large.
    virtual bool canInsertFromMimeData(const QMimeData *source) const;
    // Whether the text went in: text that would take the pane past its maximum does not, nor
    // an empty one.
    virtual bool insertFromMimeData(const QMimeData *source);

private:
    friend class PrimarySelection;

    // (implementation's own)
    PaneText text_;
    CodePage codePage_;
    QString filePath_;
    qsizetype maximumBytes_;
    qsizetype anchor_ = 0;
    qsizetype position_ = 0;
    QString preedit_;
    bool modified_ = false;
    bool tabChangesFocus_ = false;

    // What a mouse press with the left button started.
    enum class Press { None, Selecting, MayDrag };

    qsizetype firstShownLine() const;
    int linesThatFit() const;
    double lineTop(qsizetype line) const;
    double caretX() const;
    QRect caretRectAt(qsizetype line, double x) const;
    QRect linesRect(qsizetype first, qsizetype last) const;
    PaneLayout::Window surroundingWindow() const;
    QPalette::ColorGroup colorGroup() const;
    int cursorWidth() const;

    void updateScrollBars();
    void updateShownWidth();
    void placeCaret(qsizetype anchor, qsizetype position);
    qsizetype offPairMiddle(qsizetype position, int direction) const;
    void noteCaretChange(qsizetype oldAnchor, qsizetype oldPosition);
    void caretMoved();
    void caretMoved(const QRegion &changed);
    void restartBlink();
    void endComposition();
    void dropComposition();
    qsizetype movedPosition(QTextCursor::MoveOperation operation, QTextCursor::MoveMode mode);
    qsizetype lineMoved(qsizetype lines);
    void movePage(int direction, QTextCursor::MoveMode mode);
    bool moveByKey(QKeyEvent *event);
    bool deleteByKey(QKeyEvent *event);
    bool editByKey(QKeyEvent *event);

    bool withinMemory(const std::function<void()> &step);
    bool copySelection();
    ExactText::Decoded insertedFrom(const QMimeData *source) const;
    QByteArray bytesBetween(qsizetype start, qsizetype end) const;
    qsizetype byteSize(const QString &text, const QList<ExactText::Span> &spans) const;
    qsizetype bytesIn(qsizetype start, qsizetype end) const;
    qsizetype addedBytes(const QString &inserted, const QList<ExactText::Span> &spans) const;
    bool fits(qsizetype insertedBytes, qsizetype &selectedBytes);
    bool replaceSelection(const QString &inserted, const QList<ExactText::Span> &spans,
                          PaneText::Kind kind);
    void replaceRange(qsizetype position, qsizetype removed, const QString &inserted,
                      const QList<ExactText::Span> &spans, PaneText::Kind kind,
                      qsizetype removedBytes = -1, qsizetype insertedBytes = 0);
    void moveSelectionTo(qsizetype position);
    void afterEdit(const PaneText::Change &change, qsizetype anchor, qsizetype position);
    void stepThroughHistory(const std::optional<PaneText::Change> &next,
                            const std::function<std::optional<PaneText::Change>()> &step);
    void afterLoad(qsizetype oldSize, qsizetype bytes);
    template <typename Loading> void load(const Loading &loading);
    void extendSelectionTo(const QPoint &viewportPoint, bool reveal = true);
    std::optional<qsizetype> reachedByUnit(qsizetype at, double x, bool byLine);
    QPoint contentPoint(const QPoint &viewportPoint) const;
    void offerPrimarySelection();
    void pastePrimarySelectionAt(const QPoint &viewportPoint);
    void startDrag();
    void showDropPlace();
    void scrollTowards(const QPoint &viewportPoint);

    // Laid-out lines kept for painting and for finding places, whatever asks.
    mutable PaneLayout layout_{text_};
    // The size of the text in bytes of the file, or more where it is not exact: it grows by
    // what each edit adds, but only a measured insert takes off what it replaces. The whole
    // text is counted again only when this bound leaves no room.
    qsizetype sizeBound_ = 0;
    bool sizeIsExact_ = true;
    double widest_ = 0;
    // Where Up and Down keep the caret, in pixels along the line; negative while unset.
    double goalX_ = -1;
    QBasicTimer blinkTimer_;
    bool caretShown_ = false;
    // Where the caret was last painted, to be painted over when it moves.
    QRect caretPainted_;
    int preeditCursor_ = 0;
    bool preeditCursorShown_ = true;
    Press press_ = Press::None;
    QPoint pressPoint_;
    QPoint mousePoint_;
    QBasicTimer autoScrollTimer_;
    // What the last double and triple clicks selected, for a drag or a Shift+click after them
    // to go on by lines where the line is still there, else by words, until a click places the
    // caret; each goes with the text an edit moves, as a selection would.
    struct Clicked {
        qsizetype start = 0;
        qsizetype end = 0;
        bool isEmpty() const { return start >= end; }
    };
    Clicked clickedWord_;
    Clicked clickedLine_;
    static void followEdit(Clicked &clicked, const PaneText::Change &change);
    // Runs for a double click's time after one, for a third click to select the line.
    QBasicTimer tripleClickTimer_;
    QPoint doubleClickPoint_; // in the text's own coordinates
    qsizetype dropPosition_ = -1;
    bool revealCaretWhenShown_ = false;
};
