#include "Pane.h"

#include "EditorTextFile.h"
#include "PaneAccessibility.h"
#include "PaneMimeData.h"
#include "PrimarySelection.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QInputMethod>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleHints>
#include <QTextCharFormat>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <tuple>

namespace {
// The room around the text, as a text document's margin leaves it.
constexpr int margin = 4;
// Units of a long line the input method is told about on either side of the caret.
constexpr qsizetype surroundingReach = 512;
constexpr int autoScrollInterval = 50;
// How near the pane's edge a drag scrolls the view, in pixels.
constexpr int dropEdge = 12;
// A step of the horizontal scroll bar in pixels (a wheel's notch is three), as in a text control.
constexpr int horizontalStep = 20;

// CR LF, a lone CR and the line and paragraph separators as the pane's one line break.
QString withPaneLineBreaks(QString text) {
    // The pair goes first. Were the lone CR replaced before it, "a\r\nb" would end up with two
    // line breaks instead of one.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const char16_t lineBreak : {u'\r', u'\x2028', u'\x2029'})
        text.replace(QChar(lineBreak), u'\n');
    return text;
}

// Text from outside the editor as the pane holds it, so that the file keeps what the pane shows:
// it ends at its first NUL, as a file's text does, and every line break a text control would
// show (CR LF, a lone CR, the line and paragraph separators, a text document's frame marks) is
// the pane's own.
QString asPaneText(QString text) {
    if (const qsizetype nul = text.indexOf(QChar(0)); nul >= 0)
        text.truncate(nul);
    text = withPaneLineBreaks(std::move(text));
    // These two are mapped here and not in withPaneLineBreaks, so text handed to setPlainText
    // keeps them, while pasted, typed and committed text does not.
    for (const char16_t frameMark : {u'\xfdd0', u'\xfdd1'})
        text.replace(QChar(frameMark), u'\n');
    return text;
}

// The text a key press inserts: a line break for Enter and Shift+Enter, else the key's text
// unless that is a control character (Backspace, Delete and Escape come with one) or the key is
// held with Ctrl, as in Qt's text controls (AltGr, which comes as Ctrl+Alt, still types).
QString insertedByKey(const QKeyEvent *event) {
    // Asked before the key's own text is looked at: Enter comes with a carriage return, a control
    // character that the test further down turns away.
    if (event->matches(QKeySequence::InsertParagraphSeparator) ||
        event->matches(QKeySequence::InsertLineSeparator))
        return QStringLiteral("\n");
    const QString text = event->text();
    if (text.isEmpty())
        return {};
    // The first unit decides for the whole text of the key. The keypad flag is masked out below,
    // so that a key on the keypad is judged like its twin on the main keys.
    const QChar::Category category = text.front().category();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // Compared for equality, not tested as a flag: Ctrl+Alt is neither of the two values, so a
    // character typed with AltGr passes, while Ctrl+B yields nothing.
    const bool withCtrl =
        modifiers == Qt::ControlModifier || modifiers == (Qt::ControlModifier | Qt::ShiftModifier);
    // Format characters, such as the zero-width joiner, pass even with Ctrl or Ctrl+Shift, as some
    // keyboard layouts put them there. Tab is the one control character that is typed.
    if ((withCtrl && category != QChar::Other_Format) ||
        (category == QChar::Other_Control && text.front() != u'\t'))
        return {};
    return asPaneText(text);
}

// A standard key with the caret move it stands for. KeepAnchor extends the selection, MoveAnchor
// lets the anchor follow the caret.
struct KeyMove {
    QKeySequence::StandardKey key;
    QTextCursor::MoveOperation operation;
    QTextCursor::MoveMode mode;
};

// Read in two places: moveByKey runs the first row that matches, and takesBeforeShortcuts claims
// the same keys ahead of the window's shortcuts. A row added here therefore also takes its key
// away from a window shortcut that uses it.
constexpr KeyMove keyMoves[] = {
    {QKeySequence::MoveToNextChar, QTextCursor::Right, QTextCursor::MoveAnchor},
    {QKeySequence::MoveToPreviousChar, QTextCursor::Left, QTextCursor::MoveAnchor},
    {QKeySequence::SelectNextChar, QTextCursor::Right, QTextCursor::KeepAnchor},
    {QKeySequence::SelectPreviousChar, QTextCursor::Left, QTextCursor::KeepAnchor},
    {QKeySequence::MoveToNextWord, QTextCursor::NextWord, QTextCursor::MoveAnchor},
    {QKeySequence::MoveToPreviousWord, QTextCursor::PreviousWord, QTextCursor::MoveAnchor},
    {QKeySequence::SelectNextWord, QTextCursor::NextWord, QTextCursor::KeepAnchor},
    {QKeySequence::SelectPreviousWord, QTextCursor::PreviousWord, QTextCursor::KeepAnchor},
    {QKeySequence::MoveToNextLine, QTextCursor::Down, QTextCursor::MoveAnchor},
    {QKeySequence::MoveToPreviousLine, QTextCursor::Up, QTextCursor::MoveAnchor},
    {QKeySequence::SelectNextLine, QTextCursor::Down, QTextCursor::KeepAnchor},
    {QKeySequence::SelectPreviousLine, QTextCursor::Up, QTextCursor::KeepAnchor},
    {QKeySequence::MoveToStartOfLine, QTextCursor::StartOfLine, QTextCursor::MoveAnchor},
    {QKeySequence::MoveToEndOfLine, QTextCursor::EndOfLine, QTextCursor::MoveAnchor},
    {QKeySequence::SelectStartOfLine, QTextCursor::StartOfLine, QTextCursor::KeepAnchor},
    {QKeySequence::SelectEndOfLine, QTextCursor::EndOfLine, QTextCursor::KeepAnchor},
    {QKeySequence::MoveToStartOfBlock, QTextCursor::StartOfBlock, QTextCursor::MoveAnchor},
    {QKeySequence::MoveToEndOfBlock, QTextCursor::EndOfBlock, QTextCursor::MoveAnchor},
    {QKeySequence::SelectStartOfBlock, QTextCursor::StartOfBlock, QTextCursor::KeepAnchor},
    {QKeySequence::SelectEndOfBlock, QTextCursor::EndOfBlock, QTextCursor::KeepAnchor},
    {QKeySequence::MoveToStartOfDocument, QTextCursor::Start, QTextCursor::MoveAnchor},
    {QKeySequence::MoveToEndOfDocument, QTextCursor::End, QTextCursor::MoveAnchor},
    {QKeySequence::SelectStartOfDocument, QTextCursor::Start, QTextCursor::KeepAnchor},
    {QKeySequence::SelectEndOfDocument, QTextCursor::End, QTextCursor::KeepAnchor},
};

// A standard key that moves by a page. The direction is 1 for down and -1 for up, and movePage
// multiplies it by the number of lines in a page.
struct KeyPage {
    QKeySequence::StandardKey key;
    int direction;
    QTextCursor::MoveMode mode;
};

constexpr KeyPage keyPages[] = {
    {QKeySequence::MoveToNextPage, 1, QTextCursor::MoveAnchor},
    {QKeySequence::MoveToPreviousPage, -1, QTextCursor::MoveAnchor},
    {QKeySequence::SelectNextPage, 1, QTextCursor::KeepAnchor},
    {QKeySequence::SelectPreviousPage, -1, QTextCursor::KeepAnchor},
};

// The editing keys the pane takes before any shortcut of the window, as a text control does.
constexpr QKeySequence::StandardKey editingKeys[] = {
    QKeySequence::Undo,
    QKeySequence::Redo,
    QKeySequence::Cut,
    QKeySequence::Copy,
    QKeySequence::Paste,
    QKeySequence::SelectAll,
    QKeySequence::Delete,
    QKeySequence::DeleteStartOfWord,
    QKeySequence::DeleteEndOfWord,
    QKeySequence::DeleteEndOfLine,
    QKeySequence::InsertParagraphSeparator,
    QKeySequence::InsertLineSeparator,
};

// Whether the key, plain or with Shift, is one for typing or simple editing. Any other modifier
// makes it a possible shortcut, which only the key tables can then claim.
bool isTextKey(const QKeyEvent *event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier && modifiers != Qt::ShiftModifier)
        return false;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Delete:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Backspace:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Tab:
        return true;
    default:
        // Qt numbers the keys that stand for characters by their character code and starts the
        // others, such as Escape and the function keys, above that range. Key_A, 0x41, is below
        // Key_Escape; F1 is not.
        return event->key() < Qt::Key_Escape;
    }
}

// Whether the pane claims the key when Qt asks with a ShortcutOverride event. Accepting that event
// makes Qt deliver an ordinary key press to the pane instead of setting off a shortcut on the same
// key.
bool takesBeforeShortcuts(const QKeyEvent *event) {
    if (isTextKey(event))
        return true;
    const auto matches = [event](QKeySequence::StandardKey key) { return event->matches(key); };
    return std::any_of(std::begin(editingKeys), std::end(editingKeys), matches) ||
           std::any_of(std::begin(keyMoves), std::end(keyMoves),
                       [&](const KeyMove &move) { return matches(move.key); }) ||
           std::any_of(std::begin(keyPages), std::end(keyPages),
                       [&](const KeyPage &page) { return matches(page.key); });
}

// A menu text with its key, as the text controls of the platform show them.
QString menuText(const char *text, QKeySequence::StandardKey key) {
    // Looked up under the name of Qt's own text control, so that the translations that come with
    // Qt serve these entries too.
    QString shown = QCoreApplication::translate("QWidgetTextControl", text);
    const QKeySequence sequence(key);
    // The tab puts the key in the menu's shortcut column. A key without a sequence on the
    // platform, or UnknownKey as the Delete entry passes it, leaves the text by itself.
    if (!sequence.isEmpty())
        shown += u'\t' + sequence.toString(QKeySequence::NativeText);
    return shown;
}
} // namespace

Pane::Pane(QWidget *parent)
    : QAbstractScrollArea(parent)
    , codePage_(CodePage::system())
    , maximumBytes_(EditorTextFile::maximumBytes) {
    // The accessibility support is set up before anything else. The font goes to the layout before
    // updateScrollBars runs, because the ranges of the bars are worked out from the height of a
    // line.
    PaneAccessibility::install();
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    // Without compression Qt delivers held or quickly typed keys as separate events instead of
    // merging their texts into one.
    setAttribute(Qt::WA_KeyCompression, false);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAcceptDrops(true);
    verticalScrollBar()->setSingleStep(1);
    layout_.setFont(font());
    updateScrollBars();
}

Pane::~Pane() = default;

void Pane::setCodePage(const CodePage &codePage) {
    codePage_ = codePage;
}

void Pane::setFilePath(const QString &path) {
    filePath_ = path;
    setToolTip(path);
}

// Signals only when the flag really changes, so that afterEdit can set it at each edit while
// listeners hear of the first one alone.
void Pane::setModified(bool modified) {
    if (modified_ == modified)
        return;
    modified_ = modified;
    emit modificationChanged(modified);
}

QString Pane::bytesMimeType() {
    return QStringLiteral("application/x-dualpad-text-bytes");
}

QString Pane::codePageMimeType() {
    return QStringLiteral("application/x-dualpad-code-page");
}

// Loading

QByteArray Pane::bytes() const {
    return bytesBetween(0, text_.size());
}

bool Pane::setBytes(const QByteArray &bytes) {
    if (bytesIn(0, text_.size()) == bytes.size() && this->bytes() == bytes)
        return false;
    load([this, &bytes] {
        ExactText::Decoded decoded = ExactText::decode(bytes, codePage_, ExactText::Spans::Runs);
        text_.load(std::move(decoded.text), std::move(decoded.spans));
        return bytes.size();
    });
    return true;
}

QString Pane::toPlainText() const {
    return text_.toString();
}

void Pane::setPlainText(const QString &text) {
    load([this, &text] {
        QString shown = withPaneLineBreaks(text);
        // Measured before the text is moved into text_ on the next line, after which the local
        // string may be empty.
        const qsizetype size = byteSize(shown, {});
        text_.load(std::move(shown));
        return size;
    });
}

// Being a load, this leaves the pane unmodified, unlike deleting all its text by hand.
void Pane::clear() {
    setPlainText({});
}

// A text too large for the memory left throws std::bad_alloc before the pane's text changes.
template <typename Loading> void Pane::load(const Loading &loading) {
    // Taken before the loading replaces the text, because contentsChange reports the whole old
    // text as removed.
    const qsizetype oldSize = text_.size();
    // The composition is dropped, not committed: its place belongs to the text about to go, and a
    // commit would only edit that text.
    dropComposition();
    const qsizetype bytes = loading();
    afterLoad(oldSize, bytes);
}

void Pane::afterLoad(qsizetype oldSize, qsizetype bytes) {
    const qsizetype oldAnchor = anchor_;
    const qsizetype oldPosition = position_;
    anchor_ = position_ = 0;
    goalX_ = -1;
    clickedWord_ = clickedLine_ = {};
    sizeBound_ = bytes;
    sizeIsExact_ = true;
    layout_.clear();
    widest_ = text_.widestLine();
    updateScrollBars();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    emit contentsChange(0, oldSize, text_.size());
    emit textChanged();
    noteCaretChange(oldAnchor, oldPosition);
    setModified(false);
    caretMoved();
}

// The caret and the selection

QString Pane::selectedText() const {
    return text_.text(selectionStart(), selectionEnd() - selectionStart());
}

void Pane::setSelection(qsizetype anchor, qsizetype position) {
    // Ending the composition can commit text, which moves the caret, so it comes before the new
    // positions are set and not after.
    endComposition();
    placeCaret(anchor, position);
    // A caret set directly has no column to return to, so the next Up or Down starts from where it
    // stands now.
    goalX_ = -1;
    ensureCursorVisible();
}

// The view stays where it is: the caret goes to the end of the text, but nothing scrolls to it.
void Pane::selectAll() {
    endComposition();
    placeCaret(0, text_.size());
}

void Pane::placeCaret(qsizetype anchor, qsizetype position) {
    anchor = offPairMiddle(std::clamp<qsizetype>(anchor, 0, text_.size()), -1);
    position = offPairMiddle(std::clamp<qsizetype>(position, 0, text_.size()), -1);
    if (anchor == anchor_ && position == position_)
        return;
    const qsizetype oldAnchor = anchor_;
    const qsizetype oldPosition = position_;
    anchor_ = anchor;
    position_ = position;
    text_.closeStep();
    noteCaretChange(oldAnchor, oldPosition);
    // The caret's old and new places are painted again, and the lines whose selection changed.
    QRegion changed = QRegion(caretPainted_) + cursorRect();
    if (oldAnchor != oldPosition || hasSelection()) {
        const auto [low, high] = std::minmax({oldAnchor, oldPosition, anchor_, position_});
        changed += linesRect(text_.lineOf(low), text_.lineOf(high));
    }
    caretMoved(changed);
}

// The place before (direction -1) or after (+1) the character whose two halves the position
// would part: the caret never stands between them, so that no edit or selection parts them.
qsizetype Pane::offPairMiddle(qsizetype position, int direction) const {
    // The ends of the text are ruled out first, which keeps both lookups inside it. With the
    // halves of a pair at 4 and 5, position 5 becomes 4 for direction -1 and 6 for +1; position 4
    // stays.
    if (position <= 0 || position >= text_.size() || !text_.at(position).isLowSurrogate() ||
        !text_.at(position - 1).isHighSurrogate())
        return position;
    return position + (direction < 0 ? -1 : 1);
}

void Pane::noteCaretChange(qsizetype oldAnchor, qsizetype oldPosition) {
    if (oldPosition != position_)
        emit cursorPositionChanged();
    // The selection is compared as a range, whichever end the caret is on. Going from anchor 2 and
    // caret 5 to anchor 5 and caret 2 signals a caret move but no selection change, and a bare
    // caret moving about signals no selection change either.
    const bool hadSelection = oldAnchor != oldPosition;
    const bool selectionMoved = std::min(oldAnchor, oldPosition) != selectionStart() ||
                                std::max(oldAnchor, oldPosition) != selectionEnd();
    if ((hadSelection || hasSelection()) && selectionMoved)
        emit selectionChanged();
    if (hasSelection())
        offerPrimarySelection();
}

// Where the window system has a primary selection, a pane's selection is it.
void Pane::offerPrimarySelection() {
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection())
        return;
    // The offer refers to the pane, so one already made for this pane can stand while the
    // selection changes. Without this check each step of a mouse selection would set the clipboard
    // again.
    if (clipboard->ownsSelection()) {
        const auto *offered =
            qobject_cast<const PrimarySelection *>(clipboard->mimeData(QClipboard::Selection));
        if (offered && offered->pane() == this)
            return;
    }
    // The clipboard takes ownership of the object, so it must not be deleted here.
    clipboard->setMimeData(new PrimarySelection(this), QClipboard::Selection);
}

// The middle button pastes the primary selection where it is pressed. The pane's own selection
// is taken before the caret moves, which ends it.
void Pane::pastePrimarySelectionAt(const QPoint &viewportPoint) {
    const QMimeData *source = QGuiApplication::clipboard()->mimeData(QClipboard::Selection);
    if (!source || !canInsertFromMimeData(source))
        return;
    std::unique_ptr<QMimeData> ownSelection;
    if (const auto *offered = qobject_cast<const PrimarySelection *>(source)) {
        const Pane *offering = offered->pane();
        if (!offering ||
            !withinMemory([&] { ownSelection.reset(offering->createMimeDataFromSelection()); }))
            return;
        source = ownSelection.get();
    }
    setCursorPosition(positionAt(viewportPoint));
    insertFromMimeData(source);
}

// The caret shows at once wherever it went, and the input method learns where it is.
void Pane::caretMoved() {
    caretMoved(viewport()->rect());
}

// The same where only the changed part of the view needs painting again.
void Pane::caretMoved(const QRegion &changed) {
    if (hasFocus()) {
        caretShown_ = true;
        restartBlink();
        QGuiApplication::inputMethod()->update(Qt::ImQueryInput);
    }
    viewport()->update(changed);
}

void Pane::restartBlink() {
    // The flash time covers a whole cycle, shown and hidden, hence the half: 1000 ms toggles the
    // caret each 500 ms. A time below 2 would halve to 0; the timer then stops and the caret stays
    // steadily visible.
    const int flashTime = QGuiApplication::styleHints()->cursorFlashTime();
    if (flashTime >= 2)
        blinkTimer_.start(flashTime / 2, this);
    else
        blinkTimer_.stop();
}

void Pane::moveCursor(QTextCursor::MoveOperation operation, QTextCursor::MoveMode mode) {
    endComposition();
    const bool vertical = operation == QTextCursor::Up || operation == QTextCursor::Down;
    if (vertical && goalX_ < 0)
        goalX_ = caretX();
    const qsizetype line = text_.lineOf(position_);
    // Up on the first line and Down on the last go nowhere and keep the selection, as in a text
    // control.
    if (mode == QTextCursor::MoveAnchor &&
        ((operation == QTextCursor::Up && line == 0) ||
         (operation == QTextCursor::Down && line + 1 == text_.lineCount())))
        return;
    // A step that would stop between the halves of a character (the grapheme rules of some
    // scripts put a stop there) goes on over it.
    const qsizetype moved = movedPosition(operation, mode);
    const qsizetype target = offPairMiddle(moved, moved > position_ ? 1 : -1);
    const double goal = goalX_;
    placeCaret(mode == QTextCursor::KeepAnchor ? anchor_ : target, target);
    // Gone to the text's start or end, the caret keeps no place along the line.
    const bool toAnEnd = line == (operation == QTextCursor::Up ? 0 : text_.lineCount() - 1);
    goalX_ = vertical && !toAnEnd ? goal : -1;
    ensureCursorVisible();
}

qsizetype Pane::movedPosition(QTextCursor::MoveOperation operation, QTextCursor::MoveMode mode) {
    const qsizetype line = text_.lineOf(position_);
    const qsizetype start = text_.lineStart(line);
    const qsizetype column = position_ - start;
    const qsizetype length = text_.lineLength(line);
    const bool collapses = mode == QTextCursor::MoveAnchor && hasSelection();
    switch (operation) {
    case QTextCursor::Start:
        return 0;
    case QTextCursor::End:
        return text_.size();
    case QTextCursor::StartOfLine:
    case QTextCursor::StartOfBlock:
        return start;
    case QTextCursor::EndOfLine:
    case QTextCursor::EndOfBlock:
        return start + length;
    case QTextCursor::Left:
    case QTextCursor::PreviousCharacter:
        if (collapses)
            return selectionStart();
        if (column == 0)
            return std::max<qsizetype>(position_ - 1, 0);
        return start + layout_.previousColumn(line, column, QTextLayout::SkipCharacters);
    case QTextCursor::Right:
    case QTextCursor::NextCharacter:
        if (collapses)
            return selectionEnd();
        if (column == length)
            return std::min(position_ + 1, text_.size());
        return start + layout_.nextColumn(line, column, QTextLayout::SkipCharacters);
    case QTextCursor::StartOfWord:
        return start + layout_.wordAt(line, column).first;
    case QTextCursor::EndOfWord:
        return start + layout_.wordAt(line, column).second;
    case QTextCursor::WordLeft:
    case QTextCursor::PreviousWord:
        if (column == 0)
            return std::max<qsizetype>(position_ - 1, 0);
        return start + layout_.previousColumn(line, column, QTextLayout::SkipWords);
    case QTextCursor::WordRight:
    case QTextCursor::NextWord:
        if (column == length)
            return std::min(position_ + 1, text_.size());
        return start + layout_.nextColumn(line, column, QTextLayout::SkipWords);
    case QTextCursor::Up:
        // With Shift, past the first line and the last the selection goes to the text's ends.
        if (line == 0)
            return mode == QTextCursor::KeepAnchor ? 0 : position_;
        return lineMoved(-1);
    case QTextCursor::Down:
        if (line + 1 == text_.lineCount())
            return mode == QTextCursor::KeepAnchor ? text_.size() : position_;
        return lineMoved(1);
    case QTextCursor::PreviousBlock:
        return line == 0 ? position_ : text_.lineStart(line - 1);
    case QTextCursor::NextBlock:
        return line + 1 == text_.lineCount() ? position_ : text_.lineStart(line + 1);
    default:
        return position_;
    }
}

// The place the given number of lines away that is nearest the goal x.
qsizetype Pane::lineMoved(qsizetype lines) {
    // Held within the text, so a page move near either end lands on the first or last line instead
    // of failing.
    const qsizetype line =
        std::clamp<qsizetype>(text_.lineOf(position_) + lines, 0, text_.lineCount() - 1);
    return text_.lineStart(line) + layout_.columnAt(line, std::max(goalX_, 0.0));
}

// A page away, the view going with the caret.
void Pane::movePage(int direction, QTextCursor::MoveMode mode) {
    endComposition();
    if (goalX_ < 0)
        goalX_ = caretX();
    const double goal = goalX_;
    const int lines = std::max(1, linesThatFit());
    // On the first line a page up, on the last a page down, leaves the caret and the selection
    // as they are, as in a text control.
    const qsizetype line = text_.lineOf(position_);
    const bool stays = direction < 0 ? line == 0 : line + 1 == text_.lineCount();
    const qsizetype target = stays ? position_ : lineMoved(direction * lines);
    verticalScrollBar()->setValue(verticalScrollBar()->value() + direction * lines);
    placeCaret(mode == QTextCursor::KeepAnchor || stays ? anchor_ : target, target);
    goalX_ = goal;
    ensureCursorVisible();
}

// Geometry

qsizetype Pane::firstShownLine() const {
    return verticalScrollBar()->value();
}

int Pane::linesThatFit() const {
    // Counts whole lines below the top margin: a height of 484 with lines of 16 gives 30, and 483
    // gives 29. It is at least 1, so that paging and scrolling still move in a very low pane.
    return std::max(1, (viewport()->height() - margin) / layout_.lineHeight());
}

double Pane::lineTop(qsizetype line) const {
    return margin + double(line - firstShownLine()) * layout_.lineHeight();
}

int Pane::cursorWidth() const {
    return style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, this);
}

// The caret's x along its line, inside the composition where there is one.
double Pane::caretX() const {
    const qsizetype line = text_.lineOf(position_);
    const qsizetype column = position_ - text_.lineStart(line);
    if (!preedit_.isEmpty())
        return layout_.preeditCursorX(line, column, preeditCursor_);
    return layout_.xOf(line, column);
}

QRect Pane::caretRectAt(qsizetype line, double x) const {
    // Converting a double beyond the range of int is undefined, and a place far from the view in a
    // huge text can get there. Cut off at a billion pixels, the rectangle is still well outside
    // the view.
    const auto clamped = [](double value) { return int(std::clamp(value, -1e9, 1e9)); };
    return QRect(clamped(margin + x - horizontalScrollBar()->value()), clamped(lineTop(line)),
                 std::max(1, cursorWidth()), layout_.lineHeight());
}

// The rows of the lines first to last that show, across the view.
QRect Pane::linesRect(qsizetype first, qsizetype last) const {
    const qsizetype top = std::max(first, firstShownLine());
    const qsizetype bottom = std::min(last, firstShownLine() + linesThatFit());
    if (top > bottom)
        return {};
    return QRect(0, int(lineTop(top)), viewport()->width(),
                 int(bottom - top + 1) * layout_.lineHeight());
}

QRect Pane::cursorRect() const {
    return caretRectAt(text_.lineOf(position_), caretX());
}

QRect Pane::rectOf(qsizetype position) const {
    position = std::clamp<qsizetype>(position, 0, text_.size());
    const qsizetype line = text_.lineOf(position);
    return caretRectAt(line, layout_.xOf(line, position - text_.lineStart(line)));
}

qsizetype Pane::positionAt(const QPoint &viewportPoint) const {
    // Rounds down, not towards zero: a point at y 0 is above the margin and gives row -1, where an
    // integer division would give 0. Thus a mouse above the pane reaches the line before the first
    // shown one, which is what lets a selection scroll upwards.
    const qsizetype row =
        qsizetype(std::floor(double(viewportPoint.y() - margin) / layout_.lineHeight()));
    const qsizetype line = std::clamp<qsizetype>(firstShownLine() + row, 0, text_.lineCount() - 1);
    const double x = viewportPoint.x() - margin + double(horizontalScrollBar()->value());
    return text_.lineStart(line) + layout_.columnAt(line, x);
}

void Pane::ensureCursorVisible() {
    // A hidden pane has no size to scroll within yet.
    if (!isVisible()) {
        revealCaretWhenShown_ = true;
        return;
    }
    revealCaretWhenShown_ = false;
    const qsizetype line = text_.lineOf(position_);
    const qsizetype first = firstShownLine();
    const int fit = linesThatFit();
    if (line < first)
        verticalScrollBar()->setValue(int(line));
    else if (line >= first + fit)
        verticalScrollBar()->setValue(int(line - fit + 1));
    const double x = caretX();
    updateScrollBars();
    QScrollBar *across = horizontalScrollBar();
    // A line can be wider than the bar's int reaches: the view then goes as far as it can.
    const auto scrollTo = [across](double value) {
        across->setValue(int(std::clamp(value, 0.0, double(std::numeric_limits<int>::max()))));
    };
    const double shownX = margin + x - across->value();
    if (shownX < margin)
        scrollTo(std::floor(x));
    // A caret that shows whole does not move the view, as a press near the edge would then move
    // the text under the mouse between the clicks of a double click.
    else if (shownX + cursorWidth() > viewport()->width())
        scrollTo(std::ceil(x + cursorWidth() + 2 * margin - viewport()->width()));
}

// The vertical scroll bar counts lines, the horizontal one pixels up to the widest line, or to
// the caret where that shows further along.
void Pane::updateScrollBars() {
    const int fit = linesThatFit();
    QScrollBar *down = verticalScrollBar();
    down->setPageStep(fit);
    down->setRange(0, int(std::max<qsizetype>(0, text_.lineCount() - fit)));
    const double reach = std::max(widest_, caretX()) + cursorWidth() + 2 * margin;
    const int width = viewport()->width();
    QScrollBar *across = horizontalScrollBar();
    across->setPageStep(width);
    across->setSingleStep(horizontalStep);
    across->setRange(
        0, int(std::clamp(std::ceil(reach) - width, 0.0, double(std::numeric_limits<int>::max()))));
    updateShownWidth();
}

void Pane::updateShownWidth() {
    // A line's x 0 is painted one margin in from the left, so the part on show begins at the bar's
    // value less the margin: -4 when nothing is scrolled.
    layout_.setShownWidth(horizontalScrollBar()->value() - margin, viewport()->width());
}

// What showed moves with the view, and only what comes into it is painted, with the margin above
// the first line, which a line moved up would cover.
void Pane::scrollContentsBy(int dx, int dy) {
    updateShownWidth();
    if (hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle | Qt::ImAnchorRectangle);
    if (std::abs(dy) > linesThatFit() || std::abs(dx) > viewport()->width()) {
        viewport()->update();
        return;
    }
    const int down = dy * layout_.lineHeight();
    viewport()->scroll(dx, down);
    caretPainted_.translate(dx, down);
    viewport()->update(0, 0, viewport()->width(), margin);
    if (dy == 0)
        return;
    // A line's glyphs reach into the rows beside it, which may have moved without it: the lines at
    // the seam and the top one are painted again.
    const qsizetype first = firstShownLine();
    const int seamY = dy > 0 ? down : viewport()->height() + down;
    const qsizetype seam = first + (seamY - margin) / layout_.lineHeight();
    viewport()->update(QRegion(linesRect(seam - 1, seam + 1)) + linesRect(first, first));
}

void Pane::resizeEvent(QResizeEvent *event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

// Painting

QPalette::ColorGroup Pane::colorGroup() const {
    return hasFocus() && isActiveWindow() ? QPalette::Active : QPalette::Inactive;
}

void Pane::paintEvent(QPaintEvent *event) {
    QPainter painter(viewport());
    const QRect clip = event->rect();
    const QPalette::ColorGroup group = colorGroup();
    painter.setPen(palette().color(group, QPalette::Text));
    const int height = layout_.lineHeight();
    const qsizetype first = firstShownLine();
    // A line's glyphs may reach into the rows beside it: those lines are painted too.
    const qsizetype from = first + std::max(0, (clip.top() - margin) / height - 1);
    const qsizetype to =
        std::min(text_.lineCount() - 1, first + std::max(0, (clip.bottom() - margin) / height + 1));
    const QPointF origin(margin - horizontalScrollBar()->value(), 0);
    for (qsizetype line = from; line <= to; ++line) {
        if (!event->region().intersects(linesRect(line - 1, line + 1)))
            continue;
        const qsizetype start = text_.lineStart(line);
        const qsizetype length = text_.lineLength(line);
        std::optional<PaneLayout::Selection> selection;
        if (hasSelection() && selectionStart() <= start + length && selectionEnd() > start)
            selection = PaneLayout::Selection{std::max<qsizetype>(selectionStart() - start, 0),
                                              std::min(selectionEnd() - start, length + 1),
                                              palette().brush(group, QPalette::Highlight),
                                              palette().brush(group, QPalette::HighlightedText)};
        layout_.paintLine(painter, line, origin + QPointF(0, lineTop(line)), clip, selection);
    }
    const QColor caretColor = palette().color(group, QPalette::Text);
    if (dropPosition_ >= 0)
        painter.fillRect(rectOf(dropPosition_), caretColor);
    else if (caretShown_ && hasFocus() && preeditCursorShown_) {
        caretPainted_ = cursorRect();
        painter.fillRect(caretPainted_, caretColor);
    }
}

// Editing

QByteArray Pane::bytesBetween(qsizetype start, qsizetype end) const {
    const qsizetype length = end - start;
    const QList<ExactText::Span> spans =
        text_.hasSpans() ? text_.spans(start, length) : QList<ExactText::Span>();
    return ExactText::encode(text_.text(start, length), spans, codePage_);
}

// The size of the text in bytes of the file, counted without converting it where it is all
// ASCII: every code page holds such a character as one byte, and a line break as two (CR LF).
qsizetype Pane::byteSize(const QString &text, const QList<ExactText::Span> &spans) const {
    if (std::all_of(text.cbegin(), text.cend(), [](QChar unit) { return unit.unicode() < 0x80; }))
        return text.size() + text.count(u'\n');
    return ExactText::encode(text, spans, codePage_).size();
}

// What the text adds to the file in place of the selection: a half of a pair beside it that it
// makes whole is measured with it, less what that half measured alone.
qsizetype Pane::addedBytes(const QString &inserted, const QList<ExactText::Span> &spans) const {
    const qsizetype start = selectionStart();
    const qsizetype end = selectionEnd();
    const bool joinsBefore = start > 0 && !inserted.isEmpty() &&
                             inserted.front().isLowSurrogate() &&
                             text_.at(start - 1).isHighSurrogate();
    const bool joinsAfter = end < text_.size() && !inserted.isEmpty() &&
                            inserted.back().isHighSurrogate() && text_.at(end).isLowSurrogate();
    if (!joinsBefore && !joinsAfter)
        return byteSize(inserted, spans);
    QString joined = inserted;
    QList<ExactText::Span> shifted = spans;
    qsizetype alone = 0;
    if (joinsBefore) {
        joined.prepend(text_.at(start - 1));
        for (ExactText::Span &span : shifted)
            ++span.position;
        alone += byteSize(QString(text_.at(start - 1)), {});
    }
    if (joinsAfter) {
        joined.append(text_.at(end));
        alone += byteSize(QString(text_.at(end)), {});
    }
    return byteSize(joined, shifted) - alone;
}

qsizetype Pane::bytesIn(qsizetype start, qsizetype end) const {
    const qsizetype length = end - start;
    return byteSize(text_.text(start, length),
                    text_.hasSpans() ? text_.spans(start, length) : QList<ExactText::Span>());
}

// Whether text of the given size fits in place of the selection; selectedBytes is what the
// selection was measured at, or -1 where it need not be.
bool Pane::fits(qsizetype insertedBytes, qsizetype &selectedBytes) {
    // Goes from the cheapest test to the dearest, so that ordinary typing measures nothing but the
    // new text. The out parameter starts at -1 and is filled in once the selection has been
    // measured, which replaceRange then uses.
    selectedBytes = -1;
    if (insertedBytes <= maximumBytes_ - sizeBound_)
        return true;
    if (hasSelection()) {
        // Replacing frees the selection's bytes. With a limit of 1000 and a bound of 990, 20 new
        // bytes do not fit by themselves, but over a selection of 15 they add only 5 and do.
        selectedBytes = bytesIn(selectionStart(), selectionEnd());
        if (insertedBytes - selectedBytes <= maximumBytes_ - sizeBound_)
            return true;
    }
    // An exact size makes the refusal final. An inexact one may be too high after unmeasured
    // deletions, so the whole text is counted once and the test repeated.
    if (sizeIsExact_)
        return false;
    sizeBound_ = bytesIn(0, text_.size());
    sizeIsExact_ = true;
    return insertedBytes - std::max<qsizetype>(selectedBytes, 0) <= maximumBytes_ - sizeBound_;
}

// Puts the text in place of the selection if the pane has room for it; returns whether it did.
bool Pane::replaceSelection(const QString &inserted, const QList<ExactText::Span> &spans,
                            PaneText::Kind kind) {
    bool replaced = false;
    withinMemory([&] {
        const qsizetype insertedBytes = addedBytes(inserted, spans);
        qsizetype selectedBytes = -1;
        if (!fits(insertedBytes, selectedBytes))
            return;
        replaceRange(selectionStart(), selectionEnd() - selectionStart(), inserted, spans, kind,
                     selectedBytes, insertedBytes);
        replaced = true;
    });
    return replaced;
}

// An edit the pane did not measure all of leaves its size an upper bound. The size changes only
// once the text has.
void Pane::replaceRange(qsizetype position, qsizetype removed, const QString &inserted,
                        const QList<ExactText::Span> &spans, PaneText::Kind kind,
                        qsizetype removedBytes, qsizetype insertedBytes) {
    // Nothing put in place of nothing is no edit: the text, its history and its flag stay.
    if (removed == 0 && inserted.isEmpty())
        return;
    const PaneText::Change change = text_.replace(position, removed, inserted, spans, kind);
    sizeBound_ += insertedBytes;
    if (removedBytes >= 0)
        sizeBound_ -= removedBytes;
    else if (removed > 0)
        sizeIsExact_ = false;
    const qsizetype end = change.position + change.added;
    afterEdit(change, end, end);
}

void Pane::afterEdit(const PaneText::Change &change, qsizetype anchor, qsizetype position) {
    const qsizetype oldAnchor = anchor_;
    const qsizetype oldPosition = position_;
    // A half typed before the other half of its pair goes with it.
    anchor_ = offPairMiddle(anchor, 1);
    position_ = offPairMiddle(position, 1);
    goalX_ = -1;
    followEdit(clickedWord_, change);
    followEdit(clickedLine_, change);
    const qsizetype addedLines = layout_.edited(change);
    widest_ = text_.widestLine();
    emit contentsChange(change.position, change.removed, change.added);
    emit textChanged();
    setModified(true);
    noteCaretChange(oldAnchor, oldPosition);
    ensureCursorVisible();
    // The lines the edit changed are painted again, and where it added or took away lines, all
    // those after them; a selection the edit ended may have been anywhere.
    if (oldAnchor != oldPosition) {
        caretMoved();
        return;
    }
    const qsizetype first = text_.lineOf(change.position);
    const qsizetype last = addedLines == 0 ? text_.lineOf(change.position + change.added)
                                           : std::numeric_limits<qsizetype>::max();
    caretMoved(QRegion(linesRect(first, last)) + caretPainted_ + cursorRect());
}

void Pane::insertPlainText(const QString &text) {
    endComposition();
    withinMemory([&] { replaceSelection(asPaneText(text), {}, PaneText::Kind::Whole); });
}

// An undo or a redo: what it takes away and what it brings back are both measured, so that the
// size stays as exact as it was and the next key need not count the whole text again. It leaves
// the pane modified.
void Pane::stepThroughHistory(const std::optional<PaneText::Change> &next,
                              const std::function<std::optional<PaneText::Change>()> &step) {
    if (!next)
        return;
    withinMemory([&] {
        const qsizetype removedBytes = bytesIn(next->position, next->position + next->removed);
        const std::optional<PaneText::Change> change = step();
        const qsizetype end = change->position + change->added;
        try {
            if (!sizeIsExact_ && 2 * change->added >= text_.size()) {
                // What came back is most of the text (the undo of a deletion the pane did not
                // measure, say): counting the whole of it costs at most twice as much and makes
                // the size exact.
                sizeBound_ = bytesIn(0, text_.size());
                sizeIsExact_ = true;
            } else {
                sizeBound_ += bytesIn(change->position, end) - removedBytes;
            }
        } catch (const std::bad_alloc &) {
            // The step is made; its size is counted with the whole text when it matters.
            sizeBound_ = std::numeric_limits<qsizetype>::max() / 4;
            sizeIsExact_ = false;
        }
        afterEdit(*change, end, end);
    });
}

void Pane::undo() {
    // First, because the commit it asks for may be an edit itself. The next step is looked up
    // after that, so it is the latest one.
    endComposition();
    stepThroughHistory(text_.nextUndo(), [this] { return text_.undo(); });
}

void Pane::redo() {
    endComposition();
    stepThroughHistory(text_.nextRedo(), [this] { return text_.redo(); });
}

void Pane::copy() {
    if (hasSelection())
        copySelection();
}

// Whether the clipboard now holds the selection.
bool Pane::copySelection() {
    return withinMemory(
        [this] { QGuiApplication::clipboard()->setMimeData(createMimeDataFromSelection()); });
}

// What the clipboard cannot take stays in the pane.
void Pane::cut() {
    if (!hasSelection() || !copySelection())
        return;
    endComposition();
    replaceSelection({}, {}, PaneText::Kind::Other);
}

void Pane::paste() {
    const QMimeData *source = QGuiApplication::clipboard()->mimeData();
    if (source && canInsertFromMimeData(source)) {
        endComposition();
        insertFromMimeData(source);
    }
}

bool Pane::canPaste() const {
    const QMimeData *source = QGuiApplication::clipboard()->mimeData();
    return source && canInsertFromMimeData(source);
}

QMimeData *Pane::createMimeDataFromSelection() const {
    return new PaneMimeData(selectedText(), bytesBetween(selectionStart(), selectionEnd()),
                            codePage_.name());
}

bool Pane::canInsertFromMimeData(const QMimeData *source) const {
    return source->hasText();
}

bool Pane::insertFromMimeData(const QMimeData *source) {
    bool inserted = false;
    withinMemory([&] {
        const ExactText::Decoded decoded = insertedFrom(source);
        inserted = !decoded.text.isEmpty() &&
                   replaceSelection(decoded.text, decoded.spans, PaneText::Kind::Whole);
    });
    return inserted;
}

// The exact bytes of this process's own panes, in the pane's code page, go in as they are. From
// anywhere else they are only taken where they are what the plain text beside them shows and
// what a file could hold (no NUL, CR LF line breaks), as another of these editors offers them:
// else the plain text goes in by the rules for text from another program. Each is fetched once.
ExactText::Decoded Pane::insertedFrom(const QMimeData *source) const {
    const bool exact =
        source->hasFormat(bytesMimeType()) && source->data(codePageMimeType()) == codePage_.name();
    if (exact && qobject_cast<const PaneMimeData *>(source))
        return ExactText::decode(source->data(bytesMimeType()), codePage_, ExactText::Spans::Runs);
    QString text = source->text();
    if (exact) {
        const QByteArray bytes = source->data(bytesMimeType());
        if (EditorTextFile::applyReadingRules(bytes, codePage_) == bytes) {
            ExactText::Decoded decoded = ExactText::decode(bytes, codePage_, ExactText::Spans::Runs);
            if (decoded.text == text)
                return decoded;
        }
    }
    return {asPaneText(std::move(text)), {}};
}

// Runs a step of an edit; where the memory left cannot hold it, the step is given up, with
// everything it would have changed as it was, and outOfMemory says so. Returns whether it ran.
bool Pane::withinMemory(const std::function<void()> &step) {
    try {
        step();
        return true;
    } catch (const std::bad_alloc &) {
        emit outOfMemory();
        return false;
    }
}

// Keys

bool Pane::event(QEvent *event) {
    if (event->type() == QEvent::Show && revealCaretWhenShown_) {
        // The base class handles the event first; ensureCursorVisible then finds the pane visible
        // and does the scrolling it had put off.
        const bool shown = QAbstractScrollArea::event(event);
        ensureCursorVisible();
        return shown;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (takesBeforeShortcuts(key)) {
            key->accept();
            return true;
        }
    }
    // The tooltip is the pane's file path, which shows as itself even where it looks like markup.
    if (event->type() == QEvent::ToolTip && Qt::mightBeRichText(toolTip())) {
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(),
                           QStringLiteral("<p style='white-space:pre'>") +
                               toolTip().toHtmlEscaped() + QStringLiteral("</p>"),
                           this, {}, toolTipDuration());
        return true;
    }
    return QAbstractScrollArea::event(event);
}

void Pane::keyPressEvent(QKeyEvent *event) {
    // The first of the three that knows the key takes it, even if there is nothing to do, and only
    // what is left over can be typed. Tab, for one, is known to none of them and is inserted as a
    // character.
    if (editByKey(event) || deleteByKey(event) || moveByKey(event)) {
        event->accept();
        return;
    }
    const QString inserted = insertedByKey(event);
    if (inserted.isEmpty()) {
        // Ignored, so that the event goes on to the parent widget.
        event->ignore();
        return;
    }
    // A key that does not fit is taken and does nothing.
    event->accept();
    endComposition();
    replaceSelection(inserted, {},
                     inserted == u"\n" ? PaneText::Kind::Other : PaneText::Kind::Typing);
}

bool Pane::editByKey(QKeyEvent *event) {
    const std::pair<QKeySequence::StandardKey, void (Pane::*)()> commands[] = {
        {QKeySequence::Undo, &Pane::undo},   {QKeySequence::Redo, &Pane::redo},
        {QKeySequence::Cut, &Pane::cut},     {QKeySequence::Copy, &Pane::copy},
        {QKeySequence::Paste, &Pane::paste}, {QKeySequence::SelectAll, &Pane::selectAll},
    };
    for (const auto &[key, command] : commands) {
        if (event->matches(key)) {
            (this->*command)();
            // True also if the command had no effect, such as Copy without a selection: the key is
            // the pane's and must not reach the parent.
            return true;
        }
    }
    return false;
}

// Backspace takes the character before the caret, a part of a cluster too; Delete takes the
// cluster after it. A selection goes whole.
bool Pane::deleteByKey(QKeyEvent *event) {
    QTextCursor::MoveOperation operation;
    PaneText::Kind kind = PaneText::Kind::Other;
    if (event->key() == Qt::Key_Backspace && !(event->modifiers() & ~Qt::ShiftModifier)) {
        operation = QTextCursor::PreviousCharacter;
        kind = PaneText::Kind::Backspace;
    } else if (event->matches(QKeySequence::Delete)) {
        operation = QTextCursor::NextCharacter;
        kind = PaneText::Kind::Delete;
    } else if (event->matches(QKeySequence::DeleteStartOfWord)) {
        operation = QTextCursor::PreviousWord;
    } else if (event->matches(QKeySequence::DeleteEndOfWord)) {
        operation = QTextCursor::NextWord;
    } else if (event->matches(QKeySequence::DeleteEndOfLine)) {
        const qsizetype line = text_.lineOf(position_);
        const bool atEnd = position_ == text_.lineStart(line) + text_.lineLength(line);
        operation = atEnd ? QTextCursor::NextCharacter : QTextCursor::EndOfLine;
    } else {
        return false;
    }
    endComposition();
    if (!hasSelection()) {
        qsizetype other = movedPosition(operation, QTextCursor::KeepAnchor);
        if (kind == PaneText::Kind::Backspace) {
            // One code point, a surrogate pair whole.
            other = position_ - 1;
            if (other > 0 && text_.at(other).isLowSurrogate() &&
                text_.at(other - 1).isHighSurrogate())
                --other;
        }
        if (other < 0 || other == position_)
            return true;
        const qsizetype start = std::min(other, position_);
        const qsizetype end = std::max(other, position_);
        // Measured, so that a full pane need not count its whole text again at the next key.
        withinMemory([&] { replaceRange(start, end - start, {}, {}, kind, bytesIn(start, end)); });
        return true;
    }
    // A selection taken away is a step of its own, which the next Delete or Backspace does not
    // join, as in a text control.
    replaceSelection({}, {}, PaneText::Kind::Other);
    return true;
}

bool Pane::moveByKey(QKeyEvent *event) {
    for (const KeyMove &move : keyMoves) {
        if (event->matches(move.key)) {
            moveCursor(move.operation, move.mode);
            return true;
        }
    }
    for (const KeyPage &page : keyPages) {
        if (event->matches(page.key)) {
            movePage(page.direction, page.mode);
            return true;
        }
    }
    return false;
}

bool Pane::focusNextPrevChild(bool next) {
    // Without it Tab is typed, as in a text control.
    if (!tabChangesFocus_)
        return false;
    return QAbstractScrollArea::focusNextPrevChild(next);
}

// Input methods

PaneLayout::Window Pane::surroundingWindow() const {
    const qsizetype line = text_.lineOf(position_);
    const qsizetype start = text_.lineStart(line);
    // A line of ordinary length is reported whole. A long one is cut to a window around the caret,
    // so that the text need not be copied in full for each query.
    if (text_.lineLength(line) < PaneLayout::longLine)
        return {start, start + text_.lineLength(line)};
    const qsizetype column = position_ - start;
    const PaneLayout::Window window =
        layout_.windowAround(line, column - surroundingReach, column + surroundingReach);
    return {start + window.first, start + window.end};
}

QVariant Pane::inputMethodQuery(Qt::InputMethodQuery query) const {
    // Positions and text are reported relative to the start of this window: with the window at
    // 1000 and the caret at 1010, the cursor position is 10. inputMethodEvent adds the same start
    // when a selection comes back.
    const PaneLayout::Window around = surroundingWindow();
    switch (query) {
    case Qt::ImEnabled:
        return isEnabled();
    case Qt::ImCursorRectangle:
        // The rectangle is measured on the viewport, while the query is answered in the pane's own
        // coordinates.
        return QRectF(cursorRect().translated(viewport()->pos()));
    case Qt::ImAnchorRectangle:
        return QRectF(rectOf(anchor_).translated(viewport()->pos()));
    case Qt::ImFont:
        return font();
    case Qt::ImCursorPosition:
        return int(position_ - around.first);
    case Qt::ImAnchorPosition:
        // The anchor may be on another line and so outside the window, which makes this negative
        // or greater than the length of the surrounding text.
        return qlonglong(anchor_ - around.first);
    case Qt::ImSurroundingText:
        return text_.text(around.first, around.end - around.first);
    case Qt::ImCurrentSelection:
        return selectedText();
    case Qt::ImAbsolutePosition:
        return qlonglong(position_);
    case Qt::ImTextBeforeCursor:
        return text_.text(around.first, position_ - around.first);
    case Qt::ImTextAfterCursor:
        return text_.text(position_, around.end - position_);
    case Qt::ImMaximumTextLength:
        return {};
    case Qt::ImReadOnly:
        return false;
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

void Pane::inputMethodEvent(QInputMethodEvent *event) {
    const QString committed = asPaneText(event->commitString());
    if (committed != event->commitString()) {
        QInputMethodEvent asPane(event->preeditString(), event->attributes());
        asPane.setCommitString(committed, event->replacementStart(), event->replacementLength());
        inputMethodEvent(&asPane);
        event->setAccepted(asPane.isAccepted());
        return;
    }
    const bool takesInput = !committed.isEmpty() || event->preeditString() != preedit_ ||
                            event->replacementLength() > 0;
    if (!takesInput && event->attributes().isEmpty()) {
        event->ignore();
        return;
    }
    dropComposition();
    if (!committed.isEmpty() || event->replacementLength() > 0) {
        if (event->replacementStart() != 0 || event->replacementLength() > 0) {
            const qsizetype start = position_ + event->replacementStart();
            placeCaret(start, start + event->replacementLength());
        }
        // The composition goes on without text that does not fit. Each commit is a step of
        // its own for undo, as the user chose it as one.
        replaceSelection(committed, {}, PaneText::Kind::Whole);
    } else if (takesInput && hasSelection() && !event->preeditString().isEmpty()) {
        replaceSelection({}, {}, PaneText::Kind::Other);
    }
    QList<QTextLayout::FormatRange> formats;
    preeditCursor_ = int(event->preeditString().size());
    preeditCursorShown_ = true;
    for (const QInputMethodEvent::Attribute &attribute : event->attributes()) {
        if (attribute.type == QInputMethodEvent::TextFormat) {
            const QTextCharFormat format = attribute.value.value<QTextFormat>().toCharFormat();
            if (format.isValid())
                formats.append({attribute.start, attribute.length, format});
        } else if (attribute.type == QInputMethodEvent::Cursor) {
            preeditCursor_ = attribute.start;
            preeditCursorShown_ = attribute.length != 0;
        } else if (attribute.type == QInputMethodEvent::Selection) {
            const qsizetype start = surroundingWindow().first + attribute.start;
            placeCaret(start, start + attribute.length);
        }
    }
    preedit_ = event->preeditString();
    layout_.setPreedit(position_, preedit_, formats);
    ensureCursorVisible();
    viewport()->update();
    event->accept();
}

// The caret leaves the composition: the input method is asked to commit it, and what it keeps
// is dropped.
void Pane::endComposition() {
    if (preedit_.isEmpty())
        return;
    // The commit comes back through inputMethodEvent, which empties preedit_. If it has not, the
    // composition is dropped here before the input method is reset. Without a composition the
    // method does nothing, so callers need not check.
    QGuiApplication::inputMethod()->commit();
    if (!preedit_.isEmpty()) {
        dropComposition();
        QGuiApplication::inputMethod()->reset();
    }
}

void Pane::dropComposition() {
    if (preedit_.isEmpty())
        return;
    preedit_.clear();
    preeditCursorShown_ = true;
    // A position of -1 tells the layout that there is no composition. The text itself needs no
    // change, as the composition was never put into it.
    layout_.setPreedit(-1, {}, {});
    viewport()->update();
}

// Focus and the caret's blink

void Pane::focusInEvent(QFocusEvent *event) {
    text_.closeStep();
    caretShown_ = true;
    restartBlink();
    viewport()->update();
    QAbstractScrollArea::focusInEvent(event);
}

void Pane::focusOutEvent(QFocusEvent *event) {
    text_.closeStep();
    blinkTimer_.stop();
    caretShown_ = false;
    viewport()->update();
    QAbstractScrollArea::focusOutEvent(event);
}

void Pane::timerEvent(QTimerEvent *event) {
    // Tells the pane's timers apart. The blink repaints just the caret's rectangle, and the
    // automatic scrolling serves both drags and mouse selections, told apart by whether a drop
    // place is set.
    if (event->timerId() == blinkTimer_.timerId()) {
        caretShown_ = !caretShown_;
        viewport()->update(cursorRect());
    } else if (event->timerId() == autoScrollTimer_.timerId() && dropPosition_ >= 0) {
        scrollTowards(mousePoint_);
        showDropPlace();
    } else if (event->timerId() == autoScrollTimer_.timerId()) {
        // The mouse has not moved, but the view has: the same point outside the pane now stands
        // for text further on, so each tick extends the selection and scrolls again.
        extendSelectionTo(mousePoint_);
    } else if (event->timerId() == tripleClickTimer_.timerId()) {
        // The timer would repeat, while its one run is the time in which a third click still
        // counts.
        tripleClickTimer_.stop();
    } else {
        QAbstractScrollArea::timerEvent(event);
    }
}

void Pane::changeEvent(QEvent *event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // The layout gets the font first; the widest line and the ranges of the bars depend on its
        // measures and are worked out after it.
        layout_.setFont(font());
        widest_ = text_.widestLine();
        updateScrollBars();
    }
    viewport()->update();
}

// The mouse

void Pane::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        endComposition();
        pastePrimarySelectionAt(event->position().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    endComposition();
    text_.closeStep();
    const QPoint point = event->position().toPoint();
    const qsizetype at = positionAt(point);
    const bool extends = event->modifiers() & Qt::ShiftModifier;
    // A third click where a double click was selects the caret's line with its break, with
    // Shift too.
    if (tripleClickTimer_.isActive() &&
        (contentPoint(point) - doubleClickPoint_).manhattanLength() <
            QApplication::startDragDistance()) {
        tripleClickTimer_.stop();
        const qsizetype line = text_.lineOf(position_);
        const qsizetype start = text_.lineStart(line);
        const bool hasBreak = line + 1 < text_.lineCount();
        const qsizetype end = start + text_.lineLength(line) + (hasBreak ? 1 : 0);
        setSelection(start, end);
        clickedLine_ = {start, end};
        press_ = Press::Selecting;
        mousePoint_ = point;
        return;
    }
    // A press on the selection may start a drag of it, at its ends too, as in a text control.
    if (!extends && hasSelection() && at >= selectionStart() && at <= selectionEnd()) {
        press_ = Press::MayDrag;
        pressPoint_ = point;
        return;
    }
    press_ = Press::Selecting;
    mousePoint_ = point;
    // Shift extends by the unit the clicks before chose.
    if (extends) {
        goalX_ = -1;
        extendSelectionTo(point);
        return;
    }
    clickedWord_ = clickedLine_ = {};
    setSelection(at, at);
}

void Pane::mouseMoveEvent(QMouseEvent *event) {
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPoint point = event->position().toPoint();
    if (press_ == Press::MayDrag &&
        (point - pressPoint_).manhattanLength() >= QApplication::startDragDistance()) {
        press_ = Press::None;
        startDrag();
    } else if (press_ == Press::Selecting) {
        mousePoint_ = point;
        // The view moves only for a mouse outside it, as in a text control, though the word or
        // line it reaches may end out of sight.
        extendSelectionTo(point, !viewport()->rect().contains(point));
        // Outside the pane the view goes on scrolling towards the mouse while it stays there.
        if (viewport()->rect().contains(point))
            autoScrollTimer_.stop();
        else if (!autoScrollTimer_.isActive())
            autoScrollTimer_.start(autoScrollInterval, this);
    }
}

void Pane::mouseReleaseEvent(QMouseEvent *event) {
    // The button came up without a drag, so it was a plain click on the selection: the caret goes
    // there and the selection ends.
    if (press_ == Press::MayDrag)
        setCursorPosition(positionAt(event->position().toPoint()));
    press_ = Press::None;
    autoScrollTimer_.stop();
}

void Pane::mouseDoubleClickEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPoint point = event->position().toPoint();
    // Where the click was in the text, before selecting the word scrolls the view.
    doubleClickPoint_ = contentPoint(point);
    const qsizetype at = positionAt(point);
    const qsizetype line = text_.lineOf(at);
    const qsizetype start = text_.lineStart(line);
    const auto [wordStart, wordEnd] = layout_.wordAt(line, at - start);
    // The view stays, as in a text control: the word is where the user clicked.
    endComposition();
    placeCaret(start + wordStart, start + wordEnd);
    goalX_ = -1;
    // A drag or a Shift+click goes on by words from the word, if there is one; by lines where
    // the press before was a third click, as in a text control.
    clickedWord_ = {start + wordStart, start + wordEnd};
    press_ = clickedWord_.isEmpty() && clickedLine_.isEmpty() ? Press::None : Press::Selecting;
    mousePoint_ = point;
    tripleClickTimer_.start(QApplication::doubleClickInterval(), this);
}

// The point as a text control places a third click: along the line whatever the view's
// sideways scrolling, down from the first line shown.
QPoint Pane::contentPoint(const QPoint &viewportPoint) const {
    return viewportPoint + QPoint(horizontalScrollBar()->value(), 0);
}

void Pane::extendSelectionTo(const QPoint &viewportPoint, bool reveal) {
    const double goal = goalX_;
    const qsizetype at = positionAt(viewportPoint);
    const double x = viewportPoint.x() - margin + double(horizontalScrollBar()->value());
    const bool byLine = !clickedLine_.isEmpty();
    const Clicked &clicked = byLine ? clickedLine_ : clickedWord_;
    if (clicked.isEmpty()) {
        placeCaret(anchor_, at);
    } else if (at >= clicked.start && at <= clicked.end) {
        // Within the clicked word or line, that stays selected.
        placeCaret(clicked.start, clicked.end);
    } else {
        const qsizetype anchor = at < clicked.start ? clicked.end : clicked.start;
        if (const std::optional<qsizetype> reached = reachedByUnit(at, x, byLine))
            placeCaret(anchor, *reached);
    }
    goalX_ = goal;
    if (reveal)
        ensureCursorVisible();
}

// Where a selection by words or lines that reaches the position ends: the end of the word there
// that the mouse is nearer (none where the mouse is beside it), or the start or the end (with
// its break) of the line.
std::optional<qsizetype> Pane::reachedByUnit(qsizetype at, double x, bool byLine) {
    const qsizetype line = text_.lineOf(at);
    const qsizetype start = text_.lineStart(line);
    if (byLine) {
        if (at < clickedLine_.start)
            return start;
        return start + text_.lineLength(line) + (line + 1 < text_.lineCount() ? 1 : 0);
    }
    // As in a text control, the start of a line reaches nothing.
    const auto [wordStart, wordEnd] = layout_.wordAt(line, at - start);
    if (wordStart == wordEnd || at == start)
        return std::nullopt;
    const double startX = layout_.xOf(line, wordStart);
    const double endX = layout_.xOf(line, wordEnd);
    if (x < startX || x > endX)
        return std::nullopt;
    return start + (x - startX < endX - x ? wordStart : wordEnd);
}

// A drag of the selection; moved into another widget, it leaves this pane.
void Pane::startDrag() {
    const qsizetype start = selectionStart();
    const qsizetype end = selectionEnd();
    QMimeData *dragged = nullptr;
    if (!withinMemory([&] { dragged = createMimeDataFromSelection(); }))
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(dragged);
    const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    if (action == Qt::MoveAction && drag->target() != viewport() && selectionStart() == start &&
        selectionEnd() == end)
        replaceSelection({}, {}, PaneText::Kind::Other);
}

void Pane::dragEnterEvent(QDragEnterEvent *event) {
    if (canInsertFromMimeData(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void Pane::dragMoveEvent(QDragMoveEvent *event) {
    if (!canInsertFromMimeData(event->mimeData())) {
        event->ignore();
        return;
    }
    // Kept for the timer, which scrolls towards this point while the mouse rests and no further
    // move events need come.
    mousePoint_ = event->position().toPoint();
    showDropPlace();
    // Near the pane's edges the view scrolls on, towards what the drop may be meant for.
    if (viewport()->rect().adjusted(dropEdge, dropEdge, -dropEdge, -dropEdge).contains(mousePoint_))
        autoScrollTimer_.stop();
    else if (!autoScrollTimer_.isActive())
        autoScrollTimer_.start(autoScrollInterval, this);
    // Within its own pane the selection is moved unless Ctrl is held; otherwise the action
    // proposed by the source applies.
    if (event->source() == this && (event->possibleActions() & Qt::MoveAction) &&
        !(event->modifiers() & Qt::ControlModifier)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->acceptProposedAction();
    }
}

void Pane::showDropPlace() {
    const qsizetype at = positionAt(mousePoint_);
    if (at != dropPosition_) {
        dropPosition_ = at;
        viewport()->update();
    }
}

// The view one step towards the edge the mouse is near or past.
void Pane::scrollTowards(const QPoint &viewportPoint) {
    // In a viewport 500 high the inner part runs from y 12 to 487: a mouse at 5 scrolls up one
    // line, at 490 down one, and in between not at all. Sideways a step is the height of a line,
    // in pixels.
    const QRect inner = viewport()->rect().adjusted(dropEdge, dropEdge, -dropEdge, -dropEdge);
    const auto stepOf = [](int at, int low, int high) { return at < low ? -1 : at > high ? 1 : 0; };
    QScrollBar *down = verticalScrollBar();
    QScrollBar *across = horizontalScrollBar();
    down->setValue(down->value() + stepOf(viewportPoint.y(), inner.top(), inner.bottom()));
    across->setValue(across->value() +
                     across->singleStep() * stepOf(viewportPoint.x(), inner.left(), inner.right()));
}

void Pane::dragLeaveEvent(QDragLeaveEvent *) {
    // Removes the mark, lets the caret show again and leaves the scroll timer to mouse selections.
    dropPosition_ = -1;
    autoScrollTimer_.stop();
    viewport()->update();
}

void Pane::dropEvent(QDropEvent *event) {
    dropPosition_ = -1;
    autoScrollTimer_.stop();
    viewport()->update();
    if (!canInsertFromMimeData(event->mimeData())) {
        event->ignore();
        return;
    }
    const qsizetype at = positionAt(event->position().toPoint());
    if (event->source() == this && event->dropAction() == Qt::MoveAction && hasSelection()) {
        // Done as a single edit, so that one undo brings the text back. The drag's source sees its
        // own viewport as the target and removes nothing.
        moveSelectionTo(at);
        event->acceptProposedAction();
        return;
    }
    // Ends the selection first, so that the dropped text goes in at the mouse without replacing
    // anything.
    setCursorPosition(at);
    // A refused drop is ignored, so that a move leaves the text in the pane it came from.
    if (insertFromMimeData(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

// The selection moved to another place of the pane, as one edit of the text between, which
// keeps its bytes; the moved text stays selected.
void Pane::moveSelectionTo(qsizetype position) {
    const qsizetype start = selectionStart();
    const qsizetype end = selectionEnd();
    if (position >= start && position <= end)
        return;
    const qsizetype from = std::min(start, position);
    const qsizetype to = std::max(end, position);
    const qsizetype movedLength = end - start;
    const auto [first, firstEnd, second, secondEnd] = position < start
                                                          ? std::tuple(start, end, position, start)
                                                          : std::tuple(end, position, start, end);
    withinMemory([&] {
        QString moved =
            text_.text(first, firstEnd - first) + text_.text(second, secondEnd - second);
        QList<ExactText::Span> spans = text_.spans(first, firstEnd - first);
        for (ExactText::Span span : text_.spans(second, secondEnd - second)) {
            span.position += firstEnd - first;
            spans.append(span);
        }
        const PaneText::Change change =
            text_.replace(from, to - from, moved, spans, PaneText::Kind::Other);
        const qsizetype movedStart = position < start ? position : position - movedLength;
        afterEdit(change, movedStart, movedStart + movedLength);
    });
}

void Pane::contextMenuEvent(QContextMenuEvent *event) {
    QMenu menu(this);
    // Whether an entry is enabled is settled once, as the menu is built just before it is shown.
    const auto add = [&menu](const char *text, QKeySequence::StandardKey key, bool enabled,
                             auto slot) {
        QAction *action = menu.addAction(menuText(text, key), slot);
        action->setEnabled(enabled);
    };
    add(QT_TRANSLATE_NOOP("QWidgetTextControl", "&Undo"), QKeySequence::Undo, isUndoAvailable(),
        [this] { undo(); });
    add(QT_TRANSLATE_NOOP("QWidgetTextControl", "&Redo"), QKeySequence::Redo, isRedoAvailable(),
        [this] { redo(); });
    menu.addSeparator();
    add(QT_TRANSLATE_NOOP("QWidgetTextControl", "Cu&t"), QKeySequence::Cut, hasSelection(),
        [this] { cut(); });
    add(QT_TRANSLATE_NOOP("QWidgetTextControl", "&Copy"), QKeySequence::Copy, hasSelection(),
        [this] { copy(); });
    add(QT_TRANSLATE_NOOP("QWidgetTextControl", "&Paste"), QKeySequence::Paste, canPaste(),
        [this] { paste(); });
    // UnknownKey keeps a key from being shown beside this entry. It removes the selection without
    // touching the clipboard.
    add(QT_TRANSLATE_NOOP("QWidgetTextControl", "Delete"), QKeySequence::UnknownKey, hasSelection(),
        [this] { replaceSelection({}, {}, PaneText::Kind::Other); });
    menu.addSeparator();
    add(QT_TRANSLATE_NOOP("QWidgetTextControl", "Select All"), QKeySequence::SelectAll, !isEmpty(),
        [this] { selectAll(); });
    // Returns only when the menu has closed, so the menu can be a local object that its actions do
    // not outlive.
    menu.exec(event->globalPos());
}

void Pane::followEdit(Clicked &clicked, const PaneText::Change &change) {
    const auto moved = [&change](qsizetype position) {
        if (position < change.position)
            return position;
        if (position >= change.position + change.removed)
            return position - change.removed + change.added;
        return change.position + change.added;
    };
    clicked.start = moved(clicked.start);
    clicked.end = moved(clicked.end);
    if (clicked.start >= clicked.end)
        clicked = {};
}
