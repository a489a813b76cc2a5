#include "Pane.h"

#include "EditorTextFile.h"
#include "LongLineLayout.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolTip>

namespace {
// The bytes a character stands for, and the character they were recorded for.
constexpr int ExactBytesProperty = QTextFormat::UserProperty + 1;
constexpr int ExactCharacterProperty = QTextFormat::UserProperty + 2;
// Marks the format of a character that keeps exact bytes. Text typed or committed by an input
// method takes the format of the character beside it, but the text cursor drops the object type
// from it (so that typing next to an image inserts no image), and so typed text keeps no bytes.
// Only the object replacement character is laid out as an object, and the pane never holds it.
constexpr int ExactBytesObject = QTextFormat::UserObject + 1;

bool keepsExactBytes(const QTextCharFormat &format) {
    return format.objectType() == ExactBytesObject;
}

// Text from outside the editor as the pane holds it, so that the file keeps what the pane shows:
// it ends at its first NUL, as a file's text does, and every line break the text control shows
// (CR LF, a lone CR, the line separator, its frame marks) is the pane's own.
QString asPaneText(QString text) {
    if (const qsizetype nul = text.indexOf(QChar(0)); nul >= 0)
        text.truncate(nul);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const char16_t lineBreak : {u'\r', u'\x2028', u'\xfdd0', u'\xfdd1'})
        text.replace(QChar(lineBreak), u'\n');
    return text;
}

// The text a key press inserts: a line break for Enter, else the key's text unless that is a
// control character (Backspace, Delete and Escape come with one).
QString insertedByKey(const QKeyEvent *event) {
    if (event->matches(QKeySequence::InsertParagraphSeparator))
        return QStringLiteral("\n");
    const QString text = event->text();
    if (text.isEmpty() ||
        (text.front().category() == QChar::Other_Control && text.front() != u'\t'))
        return {};
    return asPaneText(text);
}
} // namespace

Pane::Pane(QWidget *parent)
    : QPlainTextEdit(parent)
    , codePage_(CodePage::system())
    , maximumBytes_(EditorTextFile::maximumBytes) {
    auto *text = new QTextDocument(this);
    text->setDocumentLayout(new LongLineLayout(text));
    setDocument(text);
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int position, int removed, int added) {
                noteContentsChange(position, removed, added);
            });
}

void Pane::setCodePage(const CodePage &codePage) {
    codePage_ = codePage;
}

void Pane::setFilePath(const QString &path) {
    filePath_ = path;
    setToolTip(path);
}

QString Pane::bytesMimeType() {
    return QStringLiteral("application/x-dualpad-text-bytes");
}

QString Pane::codePageMimeType() {
    return QStringLiteral("application/x-dualpad-code-page");
}

QByteArray Pane::bytes() const {
    return bytesBetween(0, document()->characterCount() - 1);
}

bool Pane::setBytes(const QByteArray &bytes) {
    if (this->bytes() == bytes)
        return false;
    const ExactText::Decoded decoded = ExactText::decode(bytes, codePage_);
    measuring_ = true;
    // The text control gives the whole new text the caret's character format, which may hold
    // the exact bytes of a character of the old text; a caret without a selection takes a plain
    // one without editing anything.
    moveCursor(QTextCursor::Start);
    setCurrentCharFormat(QTextCharFormat());
    setPlainText(decoded.text);
    // Marking the spans is part of loading, not an edit the user could undo.
    const bool undoable = document()->isUndoRedoEnabled();
    document()->setUndoRedoEnabled(false);
    markSpans(decoded.spans, 0);
    document()->setUndoRedoEnabled(undoable);
    measuring_ = false;
    sizeBound_ = bytes.size();
    sizeIsExact_ = true;
    document()->setModified(false);
    moveCursor(QTextCursor::Start);
    return true;
}

void Pane::undo() {
    const bool changesText = document()->isUndoAvailable();
    QPlainTextEdit::undo();
    if (changesText)
        document()->setModified(true);
}

// The tooltip is the pane's file path, which shows as itself even where it looks like markup.
bool Pane::event(QEvent *event) {
    if (event->type() != QEvent::ToolTip || !Qt::mightBeRichText(toolTip()))
        return QPlainTextEdit::event(event);
    QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(),
                       QStringLiteral("<p style='white-space:pre'>") + toolTip().toHtmlEscaped() +
                           QStringLiteral("</p>"),
                       this, {}, toolTipDuration());
    return true;
}

void Pane::keyPressEvent(QKeyEvent *event) {
    // Enter makes the text's only line break. The text control would insert a line separator
    // (U+2028) for Shift+Enter, which shows as a new line but is none in the file.
    if (event->matches(QKeySequence::InsertLineSeparator)) {
        QKeyEvent enter(event->type(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"),
                        event->isAutoRepeat(), ushort(event->count()));
        keyPressEvent(&enter);
        event->setAccepted(enter.isAccepted());
        return;
    }
    // The pane's own undo and redo keys follow the same rule as undo().
    const bool changesText =
        (event->matches(QKeySequence::Undo) && document()->isUndoAvailable()) ||
        (event->matches(QKeySequence::Redo) && document()->isRedoAvailable());
    if (changesText) {
        QPlainTextEdit::keyPressEvent(event);
        document()->setModified(true);
        return;
    }
    const QString inserted = insertedByKey(event);
    if (inserted.isEmpty()) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    // A key that does not fit is taken and does nothing.
    event->accept();
    insertWithinMaximum(bytesOf(inserted), [this, event, &inserted] {
        if (inserted == QLatin1String("\n")) {
            insertLineBreak();
        } else if (inserted == event->text()) {
            QPlainTextEdit::keyPressEvent(event);
        } else {
            QKeyEvent typed(event->type(), event->key(), event->modifiers(), inserted,
                            event->isAutoRepeat(), ushort(event->count()));
            QPlainTextEdit::keyPressEvent(&typed);
        }
    });
}

// The text control's own Enter replaces a selection over several lines in two undo steps, and
// one undo would bring the text back without the exact bytes it held; one insert is one step.
void Pane::insertLineBreak() {
    QTextCursor cursor = textCursor();
    cursor.insertText(QStringLiteral("\n"), QTextCharFormat());
    setTextCursor(cursor);
    ensureCursorVisible();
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
    const auto compose = [this, event] { QPlainTextEdit::inputMethodEvent(event); };
    if (event->commitString().isEmpty()) {
        compose();
    } else if (insertWithinMaximum(bytesOf(event->commitString()), compose)) {
        // What the commit replaced before the caret was not measured.
        if (event->replacementLength() > 0)
            sizeIsExact_ = false;
    } else {
        // The composition goes on without the text that does not fit.
        QInputMethodEvent composing(event->preeditString(), event->attributes());
        QPlainTextEdit::inputMethodEvent(&composing);
    }
}

QMimeData *Pane::createMimeDataFromSelection() const {
    const QTextCursor selection = textCursor();
    auto *mimeData = new QMimeData;
    mimeData->setText(selection.selectedText().replace(QChar::ParagraphSeparator, u'\n'));
    mimeData->setData(bytesMimeType(),
                      bytesBetween(selection.selectionStart(), selection.selectionEnd()));
    mimeData->setData(codePageMimeType(), codePage_.name());
    return mimeData;
}

bool Pane::canInsertFromMimeData(const QMimeData *source) const {
    return source->hasFormat(bytesMimeType()) || QPlainTextEdit::canInsertFromMimeData(source);
}

void Pane::insertFromMimeData(const QMimeData *source) {
    ExactText::Decoded decoded;
    if (source->hasFormat(bytesMimeType()) && source->data(codePageMimeType()) == codePage_.name())
        decoded = ExactText::decode(source->data(bytesMimeType()), codePage_);
    else if (source->hasText())
        decoded.text = asPaneText(source->text());
    else
        return;
    const qsizetype insertedBytes =
        ExactText::encode(decoded.text, decoded.spans, codePage_).size();
    insertWithinMaximum(insertedBytes, [this, &decoded] {
        QTextCursor cursor = textCursor();
        cursor.beginEditBlock();
        const int start = cursor.selectionStart();
        // A plain format, so that pasted text never takes on the exact bytes of its neighbour.
        cursor.insertText(decoded.text, QTextCharFormat());
        markSpans(decoded.spans, start);
        cursor.endEditBlock();
        setTextCursor(cursor);
        ensureCursorVisible();
    });
}

QByteArray Pane::bytesBetween(int start, int end) const {
    QTextCursor range(document());
    range.setPosition(start);
    range.setPosition(end, QTextCursor::KeepAnchor);
    const QList<ExactText::Span> spans =
        holdsSpans() ? spansBetween(start, end) : QList<ExactText::Span>();
    return ExactText::encode(range.selectedText(), spans, codePage_);
}

QList<ExactText::Span> Pane::spansBetween(int start, int end) const {
    QList<ExactText::Span> spans;
    for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        for (auto fragments = block.begin(); !fragments.atEnd(); ++fragments) {
            const QTextFragment fragment = fragments.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!keepsExactBytes(format))
                continue;
            const QString recorded = format.stringProperty(ExactCharacterProperty);
            const QByteArray bytes = format.stringProperty(ExactBytesProperty).toLatin1();
            const QString text = fragment.text();
            for (qsizetype at = 0; at < text.size();) {
                const int position = fragment.position() + int(at);
                if (position >= start && position + recorded.size() <= end &&
                    QStringView(text).sliced(at).startsWith(recorded)) {
                    spans.append({position - start, recorded.size(), bytes});
                    at += recorded.size();
                } else {
                    ++at;
                }
            }
        }
    }
    return spans;
}

bool Pane::holdsSpans() const {
    const QList<QTextFormat> formats = document()->allFormats();
    return std::any_of(formats.cbegin(), formats.cend(), [](const QTextFormat &format) {
        return format.isCharFormat() && keepsExactBytes(format.toCharFormat());
    });
}

void Pane::markSpans(const QList<ExactText::Span> &spans, int offset) {
    QTextCursor cursor(document());
    // One edit block, so that the pane lays out the changed lines once, not once per span.
    cursor.beginEditBlock();
    for (const ExactText::Span &span : spans) {
        cursor.setPosition(offset + int(span.position));
        cursor.setPosition(offset + int(span.position + span.length), QTextCursor::KeepAnchor);
        QTextCharFormat format;
        format.setObjectType(ExactBytesObject);
        // Kept as a string of Latin-1 characters, one a byte: the document tells its formats apart
        // by a hash that covers strings but not byte arrays, and would compare them one by one.
        format.setProperty(ExactBytesProperty, QString::fromLatin1(span.bytes));
        format.setProperty(ExactCharacterProperty, cursor.selectedText());
        cursor.mergeCharFormat(format);
    }
    cursor.endEditBlock();
}

qsizetype Pane::bytesOf(const QString &text) const {
    return ExactText::encode(text, {}, codePage_).size();
}

// Runs an edit that puts text of the given size in place of the selection, if the pane has room
// for it; returns whether it ran.
bool Pane::insertWithinMaximum(qsizetype insertedBytes, const std::function<void()> &insert) {
    const QTextCursor cursor = textCursor();
    const qsizetype selectedBytes =
        cursor.hasSelection() ? bytesBetween(cursor.selectionStart(), cursor.selectionEnd()).size()
                              : 0;
    if (!hasRoomFor(insertedBytes - selectedBytes))
        return false;
    measuring_ = true;
    changedWhileMeasuring_ = false;
    insert();
    measuring_ = false;
    if (changedWhileMeasuring_)
        sizeBound_ += insertedBytes - selectedBytes;
    return true;
}

bool Pane::hasRoomFor(qsizetype addedBytes) {
    if (addedBytes <= maximumBytes_ - sizeBound_)
        return true;
    if (sizeIsExact_)
        return false;
    sizeBound_ = bytes().size();
    sizeIsExact_ = true;
    return addedBytes <= maximumBytes_ - sizeBound_;
}

// An edit the pane did not measure (an undo or redo): what it added is counted, and what it
// removed leaves the size an upper bound.
void Pane::noteContentsChange(int position, int removed, int added) {
    if (measuring_) {
        changedWhileMeasuring_ = true;
        return;
    }
    if (added > 0) {
        const int end = std::min(position + added, document()->characterCount() - 1);
        sizeBound_ += bytesBetween(position, end).size();
    }
    if (removed > 0)
        sizeIsExact_ = false;
}

// The pane paints its lines itself, so that a long line is painted only as far as it shows.
void Pane::paintEvent(QPaintEvent *event) {
    QList<LinePainter::Line> lines;
    QPointF origin = contentOffset();
    for (QTextBlock block = firstVisibleBlock();
         block.isValid() && origin.y() <= viewport()->height(); block = block.next()) {
        const QRectF bounds = blockBoundingRect(block).translated(origin);
        origin.ry() += bounds.height();
        if (block.isVisible())
            lines.append({block, bounds});
    }
    linePainter_.paint(viewport(), event->rect(), lines, getPaintContext(), cursorWidth());
}
