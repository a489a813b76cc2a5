/*
 * Paints the visible lines in one of two ways. paint() sends short or wrapped blocks to
 * paintShort(), where QTextLayout draws straight onto the viewport, and long blocks of one line to
 * paintLong(), which goes through a picture kept in pictures_. selectionsOf() reduces the
 * selections to plain values that draw() paints and paintLong() compares to find out whether a
 * picture is stale. Pictures are kept by block number and sorted out at the end of paint(), so a
 * long line left out of one call loses its picture.
 */
#include "LinePainter.h"

#include "LongLineLayout.h"

#include <QGlyphRun>
#include <QPainter>
#include <QPicture>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>

namespace {

// No glyph is narrower than this, but where a line is too wide for the text layout's
// coordinates, which then wrap round, and the characters between two places are many more.
constexpr int mostCharactersPerPixel = 4;

// The characters of the line with a glyph in [left, right), one more either side for glyphs
// that reach over their neighbours.
std::pair<int, int> charactersBetween(const QTextLine &line, qreal left, qreal right) {
    const int first = line.textStart();
    const int last = first + line.textLength();
    // xToCursor gives the nearest place between characters, which can lie past a glyph that the
    // left edge cuts through; one step back brings that glyph in.
    const int start = qMax(first, line.xToCursor(left) - 1);
    // For 800 pixels this allows 4 * 800 + 2 = 3202 characters, the 2 being the extra one on
    // either side.
    const int most = mostCharactersPerPixel * qCeil(right - left) + 2;
    return {start, std::min({last, line.xToCursor(right) + 1, start + most})};
}

// The origin is that of the whole layout, not of the first glyph drawn. The glyphs take the
// painter's pen, so the caller sets the colour first.
void drawGlyphs(QPainter &painter, const QTextLine &line, const QPointF &origin, int start,
                int end) {
    // glyphRuns takes a negative length to mean up to the end of the line, so a reversed range
    // must not get there.
    if (end <= start)
        return;
    const QList<QGlyphRun> runs = line.glyphRuns(start, end - start);
    for (const QGlyphRun &run : runs)
        painter.drawGlyphRun(origin, run);
}

} // namespace

QList<LinePainter::Selection>
LinePainter::selectionsOf(const QTextBlock &block,
                          const QAbstractTextDocumentLayout::PaintContext &context) {
    QList<Selection> selections;
    for (const QAbstractTextDocumentLayout::Selection &selection : context.selections) {
        // Document positions become places in the block, cut to its ends. For a block at 100 with
        // length 50, a selection from 90 to 120 gives 0 to 20, while one from 40 to 80 gives 0 to
        // -20 and is skipped.
        const int start = qMax(0, selection.cursor.selectionStart() - block.position());
        const int end = qMin(block.length(), selection.cursor.selectionEnd() - block.position());
        if (end <= start)
            continue;
        const QTextCharFormat &format = selection.format;
        const QRgb text = context.palette.text().color().rgba();
        // Colours are stored as plain numbers so that two lists can be compared cheaply. A format
        // without a foreground of its own takes the palette's text colour.
        selections.append({start, end, format.background().color().rgba(),
                           format.hasProperty(QTextFormat::ForegroundBrush)
                               ? format.foreground().color().rgba()
                               : text});
    }
    return selections;
}

// Each selection paints its background and glyphs inside its own rectangle, which is then taken
// out of the unselected region. The last pass draws all the shown glyphs, but only through what is
// left of that region, so it cannot paint over a selection. Where selections overlap, the later
// one covers the earlier.
void LinePainter::draw(QPainter &painter, const QTextLine &line, const QPointF &origin,
                       const QRect &clip, const QList<Selection> &selections, QRgb text) {
    // QRect::right() is the last pixel inside, 799 for a clip 800 wide from 0, hence the 1 added
    // for a range that excludes its end.
    const auto [shownStart, shownEnd] =
        charactersBetween(line, clip.left() - origin.x(), clip.right() + 1 - origin.x());
    QRegion unselected(clip);
    for (const Selection &selection : selections) {
        const int start = qMax(shownStart, selection.start);
        const int end = qMin(shownEnd, selection.end);
        if (end <= start)
            continue;
        const qreal left = line.cursorToX(start);
        const qreal right = line.cursorToX(end);
        // In right-to-left text the end of a range lies left of its start, so the smaller x and
        // the absolute width are used.
        const QRect area = QRectF(origin.x() + qMin(left, right), origin.y() + line.y(),
                                  qAbs(right - left), line.height())
                               .toAlignedRect()
                               .intersected(clip);
        painter.save();
        painter.setClipRect(area);
        painter.fillRect(area, QColor::fromRgba(selection.background));
        painter.setPen(QColor::fromRgba(selection.foreground));
        drawGlyphs(painter, line, origin, start, end);
        painter.restore();
        unselected -= area;
    }
    painter.save();
    painter.setClipRegion(unselected);
    painter.setPen(QColor::fromRgba(text));
    drawGlyphs(painter, line, origin, shownStart, shownEnd);
    painter.restore();
}

void LinePainter::paint(QWidget *viewport, const QRect &clip, const QList<Line> &lines,
                        const QAbstractTextDocumentLayout::PaintContext &context, int cursorWidth) {
    QPainter painter(viewport);
    painter.setClipRect(clip);
    QHash<int, Picture> shown;
    for (const Line &line : lines) {
        // paintLong() draws only the layout's first line, so a block wrapped into several has to
        // go the other way, however long it is.
        if (line.block.length() < LongLineLayout::longLine ||
            line.block.layout()->lineCount() != 1) {
            if (line.bounds.bottom() >= clip.top() && line.bounds.top() <= clip.bottom())
                paintShort(painter, line, clip, context, cursorWidth);
            continue;
        }
        // The row spans the whole viewport and not just the clip, so a picture made during a small
        // repaint also serves later ones elsewhere on the line.
        const QRect row(0, qFloor(line.bounds.top()), viewport->width(),
                        qCeil(line.bounds.height()));
        // A long line outside the clip is not painted now, but its picture is still carried over
        // below.
        if (row.intersects(clip))
            paintLong(painter, line, row, clip.intersected(row), context, cursorWidth);
        // The pictures of the long lines that show are kept, the others forgotten.
        const auto found = pictures_.constFind(line.block.blockNumber());
        if (found != pictures_.cend())
            shown.insert(found.key(), found.value());
    }
    pictures_ = shown;
}

void LinePainter::paintShort(QPainter &painter, const Line &line, const QRect &clip,
                             const QAbstractTextDocumentLayout::PaintContext &context,
                             int cursorWidth) {
    const QTextBlock &block = line.block;
    QList<QTextLayout::FormatRange> selections;
    for (const QAbstractTextDocumentLayout::Selection &selection : context.selections) {
        // These places are not cut to the block as in selectionsOf(): a start may be negative, and
        // the layout paints just the part that falls on its lines.
        const int start = selection.cursor.selectionStart() - block.position();
        const int end = selection.cursor.selectionEnd() - block.position();
        if (start < block.length() && end > 0 && end > start)
            selections.append({start, end - start, selection.format});
    }
    QTextLayout *layout = block.layout();
    painter.setPen(context.palette.text().color());
    layout->draw(&painter, line.bounds.topLeft(), selections, clip);
    // An input method's text being composed carries the caret; cursorPosition then says where.
    int caret = context.cursorPosition - block.position();
    // Counting starts at -2: with that value the caret stands at the start of the composed text,
    // and with -5 it stands 3 characters in. A plain -1 means no caret and ends in the return
    // below.
    if (context.cursorPosition < -1 && !layout->preeditAreaText().isEmpty())
        caret = layout->preeditAreaPosition() - (context.cursorPosition + 2);
    else if (caret < 0 || caret >= block.length())
        return;
    layout->drawCursor(&painter, line.bounds.topLeft(), caret, cursorWidth);
}

void LinePainter::paintLong(QPainter &painter, const Line &line, const QRect &row,
                            const QRect &clip,
                            const QAbstractTextDocumentLayout::PaintContext &context,
                            int cursorWidth) {
    const QTextLayout *layout = line.block.layout();
    const QTextLine textLine = layout->lineAt(0);
    // A line without a picture gets an empty one here, whose width of -1 fails the test below. The
    // reference holds only while nothing else is put into pictures_.
    Picture &picture = pictures_[line.block.blockNumber()];
    const QList<Selection> selections = selectionsOf(line.block, context);
    const QRgb text = context.palette.text().color().rgba();
    // The revision follows edits to the text, and the width follows a new layout of the same text
    // with other measures. The origin changes when the line moves, the size when the row does.
    if (picture.revision != line.block.revision() || picture.width != textLine.naturalTextWidth() ||
        picture.origin != line.bounds.topLeft() || picture.size != row.size() ||
        picture.selections != selections || picture.text != text) {
        const qreal ratio = painter.device()->devicePixelRatioF();
        // At a ratio of 2 a row of 800 by 16 gets 1600 by 32 pixels, while drawing still counts in
        // 800 by 16.
        picture.pixmap = QPixmap(row.size() * ratio);
        picture.pixmap.setDevicePixelRatio(ratio);
        // A new pixmap's contents are undefined; transparent ones let the viewport's background
        // show between the glyphs.
        picture.pixmap.fill(Qt::transparent);
        QPainter pixmapPainter(&picture.pixmap);
        pixmapPainter.setFont(painter.font());
        // The pixmap begins at the row's corner, so the origin is taken relative to it. A line at
        // x -5000 and y 20.4, in a row from y 20, has the origin (-5000, 0.4), and draw() then
        // looks for characters from x 5000 on.
        draw(pixmapPainter, textLine, line.bounds.topLeft() - row.topLeft(),
             QRect(QPoint(), row.size()), selections, text);
        picture.revision = line.block.revision();
        picture.width = textLine.naturalTextWidth();
        picture.origin = line.bounds.topLeft();
        picture.size = row.size();
        picture.selections = selections;
        picture.text = text;
        // The recorded caret holds its old place on the viewport, so it is stale too; -1 equals no
        // caret that gets as far as the comparison below.
        picture.caretAt = -1;
    }
    painter.save();
    painter.setClipRect(clip);
    painter.drawPixmap(row.topLeft(), picture.pixmap);
    const int caret = context.cursorPosition - line.block.position();
    if (caret >= 0 && caret < line.block.length()) {
        // Finding the caret's place goes along the line from its start: recorded once, replayed
        // for each blink.
        if (picture.caretAt != caret || picture.caretWidth != cursorWidth) {
            picture.caret = QPicture();
            // A QPicture is complete only when its painter has ended, which the close of this
            // block sees to before the replay.
            QPainter caretPainter(&picture.caret);
            caretPainter.setPen(context.palette.text().color());
            layout->drawCursor(&caretPainter, line.bounds.topLeft(), caret, cursorWidth);
            picture.caretAt = caret;
            picture.caretWidth = cursorWidth;
        }
        // The recording is already in viewport coordinates, so it is replayed without an offset.
        painter.drawPicture(0, 0, picture.caret);
    }
    painter.restore();
}
