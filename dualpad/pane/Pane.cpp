#include "Pane.h"

#include "LongLineLayout.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {
// The bytes a character stands for, and the character they were recorded for.
constexpr int ExactBytesProperty = QTextFormat::UserProperty + 1;
constexpr int ExactCharacterProperty = QTextFormat::UserProperty + 2;
} // namespace

Pane::Pane(QWidget *parent)
    : QPlainTextEdit(parent)
    , codePage_(CodePage::system()) {
    auto *text = new QTextDocument(this);
    text->setDocumentLayout(new LongLineLayout(text));
    setDocument(text);
}

void Pane::setCodePage(const CodePage &codePage) {
    codePage_ = codePage;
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
    setPlainText(decoded.text);
    // Marking the spans is part of loading, not an edit the user could undo.
    const bool undoable = document()->isUndoRedoEnabled();
    document()->setUndoRedoEnabled(false);
    markSpans(decoded.spans, 0);
    document()->setUndoRedoEnabled(undoable);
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

// The pane's own undo and redo keys follow the same rule as undo().
void Pane::keyPressEvent(QKeyEvent *event) {
    const bool changesText =
        (event->matches(QKeySequence::Undo) && document()->isUndoAvailable()) ||
        (event->matches(QKeySequence::Redo) && document()->isRedoAvailable());
    QPlainTextEdit::keyPressEvent(event);
    if (changesText)
        document()->setModified(true);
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
        decoded.text = source->text();
    else
        return;
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    const int start = cursor.selectionStart();
    // A plain format, so that pasted text never takes on the exact bytes of its neighbour.
    cursor.insertText(decoded.text, QTextCharFormat());
    markSpans(decoded.spans, start);
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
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
            if (!format.hasProperty(ExactBytesProperty))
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
        return format.hasProperty(ExactBytesProperty);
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
        // Kept as a string of Latin-1 characters, one a byte: the document tells its formats apart
        // by a hash that covers strings but not byte arrays, and would compare them one by one.
        format.setProperty(ExactBytesProperty, QString::fromLatin1(span.bytes));
        format.setProperty(ExactCharacterProperty, cursor.selectedText());
        cursor.mergeCharFormat(format);
    }
    cursor.endEditBlock();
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
