#include "PaneAccessibility.h"

#include "Pane.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace {
// How far from the place asked about a character, word or sentence is looked for: an item
// longer than that (a line of a million letters without a space) is cut there, so that a
// question costs the same whatever the lines.
constexpr qsizetype ItemReach = 4096;

QAccessibleInterface *paneInterface(const QString &, QObject *object) {
    auto *pane = qobject_cast<Pane *>(object);
    return pane ? new PaneAccessibility(pane) : nullptr;
}

// The most units of a change that readers are told. What a reader is told reaches it as messages
// on the accessibility bus, and past some 63 MiB of them not yet handled its link stops reading:
// after a load of 64 MiB it heard nothing more, and every key waited for it in vain. Of a larger
// change readers hear where it is and its first part; they read the rest when they ask for it.
constexpr qsizetype ToldOfAChange = 1 << 20;

// Readers are told of a change as it happens: what went, then what came. The removed text is gone
// by then, so they hear how much went, as Qt's own text controls tell them; what came is read from
// the pane, no more.
void tellTextChange(Pane *pane, qsizetype position, qsizetype removed, qsizetype added) {
    if (!QAccessible::isActive())
        return;
    if (removed > 0) {
        QAccessibleTextRemoveEvent event(pane, int(position),
                                         QString(std::min(removed, ToldOfAChange), u' '));
        QAccessible::updateAccessibility(&event);
    }
    if (added > 0) {
        QAccessibleTextInsertEvent event(
            pane, int(position), pane->text().text(position, std::min(added, ToldOfAChange)));
        QAccessible::updateAccessibility(&event);
    }
}

void tellCaret(Pane *pane) {
    if (!QAccessible::isActive())
        return;
    QAccessibleTextCursorEvent event(pane, int(pane->cursorPosition()));
    QAccessible::updateAccessibility(&event);
}

void tellSelection(Pane *pane) {
    if (!QAccessible::isActive())
        return;
    QAccessibleTextSelectionEvent event(pane, int(pane->anchorPosition()),
                                        int(pane->cursorPosition()));
    QAccessible::updateAccessibility(&event);
}

QTextBoundaryFinder::BoundaryType finderType(QAccessible::TextBoundaryType boundaryType) {
    switch (boundaryType) {
    case QAccessible::WordBoundary:
        return QTextBoundaryFinder::Word;
    case QAccessible::SentenceBoundary:
        return QTextBoundaryFinder::Sentence;
    default:
        return QTextBoundaryFinder::Grapheme;
    }
}

// A boundary between two items: words and the gaps between them, not every break opportunity.
bool bounds(const QTextBoundaryFinder &finder) {
    return finder.boundaryReasons() &
           (QTextBoundaryFinder::StartOfItem | QTextBoundaryFinder::EndOfItem);
}

qsizetype previousBound(QTextBoundaryFinder &finder) {
    for (qsizetype place = finder.toPreviousBoundary(); place > 0;
         place = finder.toPreviousBoundary()) {
        if (bounds(finder))
            return place;
    }
    return 0;
}

qsizetype nextBound(QTextBoundaryFinder &finder, qsizetype size) {
    for (qsizetype place = finder.toNextBoundary(); place > 0 && place < size;
         place = finder.toNextBoundary()) {
        if (bounds(finder))
            return place;
    }
    return size;
}
} // namespace

void PaneAccessibility::install() {
    static const bool installed = [] {
        QAccessible::installFactory(paneInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

PaneAccessibility::PaneAccessibility(Pane *pane)
    : QAccessibleWidget(pane, QAccessible::EditableText)
    , paneSignals_{
          QObject::connect(pane, &Pane::contentsChange, pane,
                           [pane](qsizetype position, qsizetype removed, qsizetype added) {
                               tellTextChange(pane, position, removed, added);
                           }),
          QObject::connect(pane, &Pane::cursorPositionChanged, pane, [pane] { tellCaret(pane); }),
          QObject::connect(pane, &Pane::selectionChanged, pane, [pane] { tellSelection(pane); }),
      } {}

// The interface may go before its pane (Qt's cache lets it go); another takes its place.
PaneAccessibility::~PaneAccessibility() {
    for (const QMetaObject::Connection &connection : paneSignals_)
        QObject::disconnect(connection);
}

Pane *PaneAccessibility::pane() const {
    return static_cast<Pane *>(widget());
}

void *PaneAccessibility::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State PaneAccessibility::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = true;
    state.multiLine = true;
    state.selectableText = true;
    return state;
}

QString PaneAccessibility::text(QAccessible::Text kind) const {
    return kind == QAccessible::Value ? pane()->toPlainText() : QAccessibleWidget::text(kind);
}

// A new value is an edit like any other, which the user can undo, not a load.
void PaneAccessibility::setText(QAccessible::Text kind, const QString &text) {
    if (kind == QAccessible::Value)
        replaceText(0, characterCount(), text);
    else
        QAccessibleWidget::setText(kind, text);
}

void PaneAccessibility::selection(int selectionIndex, int *startOffset, int *endOffset) const {
    const bool selected = selectionIndex == 0 && pane()->hasSelection();
    *startOffset = selected ? int(pane()->selectionStart()) : 0;
    *endOffset = selected ? int(pane()->selectionEnd()) : 0;
}

int PaneAccessibility::selectionCount() const {
    return pane()->hasSelection() ? 1 : 0;
}

void PaneAccessibility::addSelection(int startOffset, int endOffset) {
    setSelection(0, startOffset, endOffset);
}

void PaneAccessibility::removeSelection(int selectionIndex) {
    if (selectionIndex == 0)
        pane()->setCursorPosition(pane()->cursorPosition());
}

// A pane has one selection, which runs from startOffset to the caret at endOffset.
void PaneAccessibility::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex != 0)
        return;
    pane()->setSelection(clamped(startOffset), clamped(endOffset));
}

int PaneAccessibility::cursorPosition() const {
    return int(pane()->cursorPosition());
}

void PaneAccessibility::setCursorPosition(int position) {
    setSelection(0, position, position);
}

QString PaneAccessibility::text(int startOffset, int endOffset) const {
    const qsizetype start = clamped(std::min(startOffset, endOffset));
    return pane()->text().text(start, clamped(std::max(startOffset, endOffset)) - start);
}

int PaneAccessibility::characterCount() const {
    return int(pane()->textLength());
}

// By Qt's convention an offset of -1 stands for the end of the text and -2 for the caret.
QString PaneAccessibility::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                        int *startOffset, int *endOffset) const {
    const qsizetype place = offset == -1   ? pane()->textLength()
                            : offset == -2 ? pane()->cursorPosition()
                                           : offset;
    if (place < 0 || place > pane()->textLength())
        return textOf({}, startOffset, endOffset);
    return textOf(itemAt(place, boundaryType), startOffset, endOffset);
}

QString PaneAccessibility::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                            int *startOffset, int *endOffset) const {
    textAtOffset(offset, boundaryType, startOffset, endOffset);
    if (*startOffset <= 0)
        return textOf({}, startOffset, endOffset);
    return textOf(itemAt(*startOffset - 1, boundaryType), startOffset, endOffset);
}

QString PaneAccessibility::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                           int *startOffset, int *endOffset) const {
    textAtOffset(offset, boundaryType, startOffset, endOffset);
    if (*endOffset < 0 || *endOffset >= characterCount())
        return textOf({}, startOffset, endOffset);
    return textOf(itemAt(*endOffset, boundaryType), startOffset, endOffset);
}

// A character's box runs to where the next one starts; a line break and the end of the text
// have the caret's width.
QRect PaneAccessibility::characterRect(int offset) const {
    if (offset < 0 || offset > characterCount())
        return {};
    QRect place = pane()->rectOf(offset);
    if (offset < characterCount() && pane()->text().at(offset) != u'\n')
        place.setRight(std::max(place.left(), pane()->rectOf(offset + 1).left() - 1));
    return {pane()->viewport()->mapToGlobal(place.topLeft()), place.size()};
}

int PaneAccessibility::offsetAtPoint(const QPoint &point) const {
    const QPoint place = pane()->viewport()->mapFromGlobal(point);
    return pane()->viewport()->rect().contains(place) ? int(pane()->positionAt(place)) : -1;
}

// The pane brings a place into view only by moving its caret there, which a reader's scrolling
// must not do.
void PaneAccessibility::scrollToSubstring(int, int) {}

// Plain text: one run without attributes over the whole text.
QString PaneAccessibility::attributes(int, int *startOffset, int *endOffset) const {
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

void PaneAccessibility::deleteText(int startOffset, int endOffset) {
    replaceText(startOffset, endOffset, {});
}

void PaneAccessibility::insertText(int offset, const QString &text) {
    replaceText(offset, offset, text);
}

// Through the pane's own editing, so that the maximum, the undo and the modified flag hold;
// the user's caret and selection stay on the text they were on.
void PaneAccessibility::replaceText(int startOffset, int endOffset, const QString &text) {
    Pane *pane = this->pane();
    const qsizetype start = clamped(std::min(startOffset, endOffset));
    const qsizetype end = clamped(std::max(startOffset, endOffset));
    const qsizetype anchor = pane->anchorPosition();
    const qsizetype position = pane->cursorPosition();
    const qsizetype length = pane->textLength();
    bool edited = false;
    const QMetaObject::Connection watch =
        QObject::connect(pane, &Pane::contentsChange, pane, [&edited] { edited = true; });
    pane->setSelection(start, end);
    pane->insertPlainText(text);
    QObject::disconnect(watch);
    const qsizetype shift = pane->textLength() - length;
    const auto follow = [&](qsizetype place) {
        return !edited || place < start ? place : std::max(place, end) + shift;
    };
    pane->setSelection(follow(anchor), follow(position));
}

qsizetype PaneAccessibility::clamped(int offset) const {
    return std::clamp<qsizetype>(offset, 0, pane()->textLength());
}

// Lines are the pane's own, each with its line break; characters, words and sentences never
// run over a line break, so they are looked for within the line, no further than ItemReach.
PaneAccessibility::Item
PaneAccessibility::itemAt(qsizetype offset, QAccessible::TextBoundaryType boundaryType) const {
    const PaneText &text = pane()->text();
    if (boundaryType == QAccessible::NoBoundary)
        return {0, text.size()};
    const qsizetype line = text.lineOf(offset);
    const qsizetype lineStart = text.lineStart(line);
    const qsizetype lineEnd = line + 1 < text.lineCount() ? text.lineStart(line + 1) : text.size();
    if (boundaryType == QAccessible::LineBoundary || boundaryType == QAccessible::ParagraphBoundary)
        return {lineStart, lineEnd};
    const qsizetype from = std::max(lineStart, offset - ItemReach);
    const QString near = text.text(from, std::min(lineEnd, offset + ItemReach) - from);
    const qsizetype at = offset - from;
    // The end of the text is no character, but the end of the last word or sentence.
    if (at == near.size() && boundaryType == QAccessible::CharBoundary)
        return {offset, offset};
    QTextBoundaryFinder finder(finderType(boundaryType), near);
    finder.setPosition(at);
    const qsizetype start =
        at == near.size() || (at > 0 && !bounds(finder)) ? previousBound(finder) : at;
    finder.setPosition(at);
    const qsizetype end = at == near.size() ? at : nextBound(finder, near.size());
    return {from + start, from + end};
}

QString PaneAccessibility::textOf(Item item, int *startOffset, int *endOffset) const {
    *startOffset = int(item.start);
    *endOffset = int(item.end);
    return item.start < 0 ? QString() : pane()->text().text(item.start, item.end - item.start);
}
