#pragma once

#include <QAccessibleWidget>

#include <array>

class Pane;

// What a screen reader reads of a pane, and edits through it: the text, the caret and the
// selection, each text item (character, word, sentence, line) around a place, where a character
// shows, and the changes as they happen. Qt gives a widget of its own kind only a plain
// interface with none of this. Nothing here copies more of the text than a question asks for or
// a change touches, and a change costs nothing while no reader listens.
class PaneAccessibility : public QAccessibleWidget,
                          public QAccessibleTextInterface,
                          public QAccessibleEditableTextInterface {
public:
    // Makes every pane answer with this interface; the calls after the first do nothing.
    static void install();

    explicit PaneAccessibility(Pane *pane);
    ~PaneAccessibility() override;

    void *interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text kind) const override;
    void setText(QAccessible::Text kind, const QString &text) override;

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;

    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int *startOffset, int *endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int *startOffset, int *endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const override;
    int characterCount() const override;

    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString &text) override;
    void replaceText(int startOffset, int endOffset, const QString &text) override;

private:
    struct Item {
        qsizetype start = -1;
        qsizetype end = -1;
    };

    Pane *pane() const;
    qsizetype clamped(int offset) const;
    Item itemAt(qsizetype offset, QAccessible::TextBoundaryType boundaryType) const;
    QString textOf(Item item, int *startOffset, int *endOffset) const;

    std::array<QMetaObject::Connection, 3> paneSignals_;
};
