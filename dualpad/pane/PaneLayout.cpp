#include "PaneLayout.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace {
// Units laid out on either side of what shows of a long line, so that a glyph cut by the edge of
// the pane is shaped whole.
constexpr qsizetype pieceMargin = 8;
// The most units of a long line laid out at once: more than could show side by side, but a bound
// where the units have no width (combining marks, joiners), which would otherwise show the whole
// line in one piece and lay it out whole.
constexpr qsizetype largestPiece = 4096;
// Units looked at on either side of the caret for the next character or word on a long line.
constexpr qsizetype moveWindow = 1024;
// Layouts kept: a few screenfuls of lines.
constexpr size_t cachedRows = 256;
// A text layout's distance between tab stops, in pixels.
constexpr double tabDistance = 80;

// What ends a word besides white space, as in a text control.
constexpr std::string_view wordSeparators = ".,?!@#$:;-<>[](){}=/+%&^*'\"`~|\\";

bool startsPair(QChar unit) {
    return unit.isHighSurrogate();
}

// A line separator would end the layout's line, though the pane's line goes on: it shows as
// a space, keeping its place as a unit.
QString asShown(QString text) {
    for (QChar &unit : text) {
        if (unit == QChar::LineSeparator || unit == QChar::ParagraphSeparator)
            unit = u' ';
    }
    return text;
}
} // namespace

PaneLayout::PaneLayout(PaneText &text)
    : text_(text) {}

void PaneLayout::setFont(const QFont &font) {
    font_ = font;
    // Kerning would make a line's width other than the sum of its units' widths.
    font_.setKerning(false);
#ifndef Q_OS_WIN
    // Hinting a glyph costs FreeType more than drawing it: a page of Japanese text never shown
    // before took some 45 ms to paint with hinting and 12 ms without, and looks the same at the
    // pane's size.
    font_.setHintingPreference(QFont::PreferNoHinting);
#endif
    const QFontMetricsF metrics(font_);
    lineHeight_ = std::max(1, int(std::ceil(metrics.lineSpacing())));
    // A tab on a long line is as wide as the distance between a short line's tab stops.
    text_.setWidths(std::make_shared<CharacterWidths>([metrics](char16_t unit) {
        return float(unit == u'\t' ? tabDistance : metrics.horizontalAdvance(QChar(unit)));
    }));
    clear();
}

void PaneLayout::setShownWidth(double left, double width) {
    shownLeft_ = left;
    shownWidth_ = width;
}

void PaneLayout::setPreedit(qsizetype position, const QString &preedit,
                            const QList<QTextLayout::FormatRange> &formats) {
    if (preeditPosition_ >= 0)
        rows_.erase(text_.lineOf(preeditPosition_));
    preeditPosition_ = preedit.isEmpty() ? -1 : position;
    preedit_ = preedit;
    preeditFormats_ = formats;
    if (preeditPosition_ >= 0)
        rows_.erase(text_.lineOf(preeditPosition_));
}

void PaneLayout::clear() {
    rows_.clear();
    lineCount_ = text_.lineCount();
}

qsizetype PaneLayout::edited(const PaneText::Change &change) {
    const qsizetype shift = text_.lineCount() - lineCount_;
    lineCount_ = text_.lineCount();
    const qsizetype first = text_.lineOf(change.position);
    // The last line the edit touched, numbered as before it.
    const qsizetype last = text_.lineOf(change.position + change.added) - shift;
    const auto touched = [&](const auto &entry) {
        return entry.first >= first && entry.first <= last;
    };
    if (shift == 0) {
        std::erase_if(rows_, touched);
        return 0;
    }
    std::unordered_map<qsizetype, Row> kept;
    kept.reserve(rows_.size());
    for (auto &[line, row] : rows_) {
        if (line < first)
            kept.emplace(line, std::move(row));
        else if (line > last)
            kept.emplace(line + shift, std::move(row));
    }
    rows_ = std::move(kept);
    return shift;
}

PaneLayout::Window PaneLayout::windowAround(qsizetype line, qsizetype first, qsizetype end) const {
    const qsizetype length = text_.lineLength(line);
    first = std::clamp<qsizetype>(first, 0, length);
    end = std::clamp<qsizetype>(end, first, length);
    const qsizetype start = text_.lineStart(line);
    if (first > 0 && startsPair(text_.at(start + first - 1)))
        --first;
    if (end > 0 && end < length && startsPair(text_.at(start + end - 1)))
        ++end;
    return {first, end};
}

PaneLayout::Window PaneLayout::shownPiece(qsizetype line) const {
    const qsizetype first = text_.columnAt(line, shownLeft_) - pieceMargin;
    const qsizetype end = text_.columnAt(line, shownLeft_ + shownWidth_) + pieceMargin;
    return windowAround(line, first, std::min(end, std::max<qsizetype>(first, 0) + largestPiece));
}

// A long line's piece is laid out a little wider than what shows, so that the view can move some
// way sideways, as it does with each key typed at the pane's edge, before it is laid out again.
PaneLayout::Window PaneLayout::widened(qsizetype line, Window shown) const {
    const qsizetype length = shown.end - shown.first;
    const qsizetype slack = std::clamp<qsizetype>(length / 4, 0, (largestPiece - length) / 2);
    return windowAround(line, shown.first - slack, shown.end + slack);
}

PaneLayout::Row &PaneLayout::rowFor(qsizetype line) {
    const Window wanted = isLong(line) ? shownPiece(line) : Window{0, text_.lineLength(line)};
    if (auto kept = rows_.find(line); kept != rows_.end()) {
        const Row &row = kept->second;
        if (row.firstColumn <= wanted.first && row.endColumn >= wanted.end)
            return kept->second;
    }
    if (rows_.size() >= cachedRows)
        rows_.clear();
    const Window laidOut = isLong(line) ? widened(line, wanted) : wanted;
    Row &row = rows_[line];
    row.firstColumn = laidOut.first;
    row.endColumn = laidOut.end;
    row.x = laidOut.first == 0 ? 0 : text_.widthTo(line, laidOut.first);
    row.layout = layOut(line, laidOut);
    return row;
}

// The layout that places the column, if the line has one or it shows; otherwise the widths do.
const PaneLayout::Row *PaneLayout::rowHolding(qsizetype line, qsizetype column) {
    if (!isLong(line))
        return &rowFor(line);
    if (auto kept = rows_.find(line); kept != rows_.end()) {
        const Row &row = kept->second;
        if (row.firstColumn <= column && column <= row.endColumn)
            return &row;
    }
    const Window shown = shownPiece(line);
    if (shown.first <= column && column <= shown.end)
        return &rowFor(line);
    return nullptr;
}

std::unique_ptr<QTextLayout> PaneLayout::layOut(qsizetype line, Window window) const {
    const QString units =
        text_.text(text_.lineStart(line) + window.first, window.end - window.first);
    auto layout = std::make_unique<QTextLayout>(asShown(units), font_);
    QTextOption option;
    if (isLong(line))
        option.setTabs(tabsOf(line, window.first, units));
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    if (preeditPosition_ >= 0 && text_.lineOf(preeditPosition_) == line) {
        const qsizetype at = preeditPosition_ - text_.lineStart(line) - window.first;
        if (at >= 0 && at <= window.end - window.first) {
            layout->setPreeditArea(int(at), preedit_);
            QTextLayout::FormatRange underline{int(at), int(preedit_.size()), {}};
            underline.format.setFontUnderline(true);
            QList<QTextLayout::FormatRange> formats{underline};
            for (QTextLayout::FormatRange format : preeditFormats_) {
                format.start += int(at);
                formats.append(format);
            }
            layout->setFormats(formats);
        }
    }
    layout->beginLayout();
    QTextLine textLine = layout->createLine();
    textLine.setLeadingIncluded(true);
    textLine.setLineWidth(0);
    // The baseline stays where the pane's font puts it, though a taller font of a glyph not in
    // it would put it lower, and the line's glyphs onto the next line.
    textLine.setPosition({0, QFontMetricsF(font_).ascent() - textLine.ascent()});
    layout->endLayout();
    return layout;
}

// The piece's tabs end where the widths of the units up to them put their ends, so that the
// piece's glyphs stay where those widths place them, wherever the piece starts.
QList<QTextOption::Tab> PaneLayout::tabsOf(qsizetype line, qsizetype first,
                                           const QString &units) const {
    QList<QTextOption::Tab> tabs;
    const double pieceX = text_.widthTo(line, first);
    for (qsizetype at = units.indexOf(u'\t'); at >= 0; at = units.indexOf(u'\t', at + 1))
        tabs.append(
            QTextOption::Tab(text_.widthTo(line, first + at + 1) - pieceX, QTextOption::LeftTab));
    return tabs;
}

bool PaneLayout::holdsPreedit(const Row &row, qsizetype line) const {
    return row.layout->preeditAreaPosition() >= 0 && !row.layout->preeditAreaText().isEmpty() &&
           preeditPosition_ >= 0 && text_.lineOf(preeditPosition_) == line;
}

// Where a column of the line is among the units of the row's layout, which holds the
// composition too.
int PaneLayout::indexIn(const Row &row, qsizetype line, qsizetype column) const {
    int index = int(std::clamp(column, row.firstColumn, row.endColumn) - row.firstColumn);
    if (holdsPreedit(row, line) && index > row.layout->preeditAreaPosition())
        index += int(preedit_.size());
    return index;
}

qsizetype PaneLayout::columnOf(const Row &row, qsizetype line, int index) const {
    if (holdsPreedit(row, line)) {
        const int at = row.layout->preeditAreaPosition();
        if (index > at + preedit_.size())
            index -= int(preedit_.size());
        else if (index > at)
            index = at;
    }
    return row.firstColumn + index;
}

double PaneLayout::xOf(qsizetype line, qsizetype column) {
    if (const Row *row = rowHolding(line, column))
        return row->x + row->layout->lineAt(0).cursorToX(indexIn(*row, line, column));
    return text_.widthTo(line, column);
}

double PaneLayout::preeditCursorX(qsizetype line, qsizetype column, int cursor) {
    const Row *row = rowHolding(line, column);
    if (!row || !holdsPreedit(*row, line))
        return xOf(line, column);
    return row->x + row->layout->lineAt(0).cursorToX(row->layout->preeditAreaPosition() + cursor);
}

qsizetype PaneLayout::columnAt(qsizetype line, double x) {
    const qsizetype near = text_.columnAt(line, x);
    if (const Row *row = rowHolding(line, near)) {
        const QTextLine textLine = row->layout->lineAt(0);
        const bool inside = x >= row->x && x <= row->x + textLine.naturalTextWidth();
        if (!isLong(line) || inside || row->endColumn == text_.lineLength(line))
            return columnOf(*row, line, textLine.xToCursor(x - row->x));
    }
    // Far along a long line: the nearer end of the unit there.
    const qsizetype length = text_.lineLength(line);
    if (near >= length)
        return length;
    const double before = text_.widthTo(line, near);
    const double after = text_.widthTo(line, near + 1);
    const qsizetype column = x - before < after - x ? near : near + 1;
    return windowAround(line, column, column).first;
}

qsizetype PaneLayout::nextColumn(qsizetype line, qsizetype column, QTextLayout::CursorMode mode) {
    const qsizetype start = text_.lineStart(line);
    const qsizetype length = text_.lineLength(line);
    if (column >= length)
        return length;
    if (isLong(line) && mode == QTextLayout::SkipCharacters)
        return windowAround(line, column + 1, column + 1).end;
    const Window window = windowAround(line, column - moveWindow, column + moveWindow);
    const QTextLayout layout(text_.text(start + window.first, window.end - window.first));
    return window.first + layout.nextCursorPosition(int(column - window.first), mode);
}

qsizetype PaneLayout::previousColumn(qsizetype line, qsizetype column,
                                     QTextLayout::CursorMode mode) {
    if (column <= 0)
        return 0;
    const qsizetype start = text_.lineStart(line);
    if (isLong(line) && mode == QTextLayout::SkipCharacters)
        return windowAround(line, column - 1, column - 1).first;
    const Window window = windowAround(line, column - moveWindow, column + moveWindow);
    const QTextLayout layout(text_.text(start + window.first, window.end - window.first));
    return window.first + layout.previousCursorPosition(int(column - window.first), mode);
}

// A word as a text control finds it: a run of units that are neither white space nor the
// separators of wordSeparators, or a run of those separators. Ideographs and kana have no
// breaks of their own, so that a run of them is one word.
std::pair<qsizetype, qsizetype> PaneLayout::wordAt(qsizetype line, qsizetype column) {
    const Window window = windowAround(line, column - moveWindow, column + moveWindow);
    const QString text =
        text_.text(text_.lineStart(line) + window.first, window.end - window.first);
    const qsizetype length = text.size();
    const qsizetype at = column - window.first;
    const auto isSpace = [&text](qsizetype index) { return text.at(index).isSpace(); };
    const auto isSeparator = [&text](qsizetype index) {
        return text.at(index).unicode() < 0x80 &&
               wordSeparators.find(char(text.at(index).unicode())) != std::string_view::npos;
    };
    const auto inWord = [&](qsizetype index) { return !isSpace(index) && !isSeparator(index); };
    qsizetype start = at;
    // At the line's end after a space or a separator there is no word.
    if (at > 0 && !(at == length && (isSpace(at - 1) || isSeparator(at - 1)))) {
        start = at < length ? at + 1 : at;
        while (start > 0 && isSpace(start - 1))
            --start;
        if (start > 0 && isSeparator(start - 1)) {
            while (start > 0 && isSeparator(start - 1))
                --start;
        } else {
            while (start > 0 && inWord(start - 1))
                --start;
        }
    }
    qsizetype end = start;
    if (end < length && isSeparator(end)) {
        while (end < length && isSeparator(end))
            ++end;
    } else {
        while (end < length && inWord(end))
            ++end;
    }
    return {window.first + start, window.first + end};
}

void PaneLayout::paintLine(QPainter &painter, qsizetype line, QPointF origin, const QRectF &clip,
                           const std::optional<Selection> &selection) {
    // What reaches past the line's own height (a glyph of a taller font) is cut, so that no line
    // covers its neighbours.
    painter.save();
    painter.setClipRect(QRectF(clip.left(), origin.y(), clip.width(), lineHeight_),
                        Qt::IntersectClip);
    const Row &row = rowFor(line);
    paintRow(painter, row, line, origin, clip, selection);
    // A piece cut short by a run of units without width (a cluster of countless marks) leaves
    // what shows after the run: it is laid out and drawn piece by piece, from the first unit
    // with a width.
    if (isLong(line)) {
        const qsizetype shownEnd = std::min(
            text_.lineLength(line), text_.columnAt(line, shownLeft_ + shownWidth_) + pieceMargin);
        for (qsizetype drawn = row.endColumn; drawn < shownEnd;) {
            const qsizetype first =
                std::max(drawn, text_.columnAt(line, text_.widthTo(line, drawn)));
            const Window piece =
                windowAround(line, first, std::min(shownEnd, first + largestPiece));
            if (piece.end <= piece.first)
                break;
            const Row after{piece.first, piece.end, text_.widthTo(line, piece.first),
                            layOut(line, piece)};
            paintRow(painter, after, line, origin, clip, selection);
            drawn = piece.end;
        }
    }
    painter.restore();
}

void PaneLayout::paintRow(QPainter &painter, const Row &row, qsizetype line, QPointF origin,
                          const QRectF &clip, const std::optional<Selection> &selection) {
    const QPointF at = origin + QPointF(row.x, 0);
    QList<QTextLayout::FormatRange> selections;
    if (selection) {
        const int start = indexIn(row, line, selection->start);
        const int end = indexIn(row, line, selection->end);
        QTextLayout::FormatRange range{start, end - start, {}};
        range.format.setBackground(selection->background);
        range.format.setForeground(selection->foreground);
        if (range.length > 0)
            selections.append(range);
        // The selected line break shows as a space's width past the line's end.
        const qsizetype length = text_.lineLength(line);
        if (selection->end > length && row.endColumn == length) {
            const QTextLine textLine = row.layout->lineAt(0);
            painter.fillRect(QRectF(at.x() + textLine.naturalTextWidth(), at.y(),
                                    QFontMetricsF(font_).horizontalAdvance(u' '), lineHeight_),
                             selection->background);
        }
    }
    row.layout->draw(&painter, at, selections, clip);
}
