#pragma once

#include "PaneText.h"

#include <QFont>
#include <QTextLayout>

#include <memory>
#include <unordered_map>

class QPainter;

// The geometry of a pane's lines and their painting. Lines are never wrapped and all of the same
// height. A line is laid out only when it is painted or a place on it is looked for, and its
// layout is kept in a small cache until its text, the font or the composition on it changes. A long
// line is laid out only as far as it shows, placed where the widths of the units before it end;
// places on it outside that piece come from those widths.
//
// x is in pixels from the start of a line; columns are UTF-16 units from the line's start.
class PaneLayout {
public:
    // Lines of at least this many units are laid out piece by piece.
    static constexpr qsizetype longLine = 1024;

    explicit PaneLayout(PaneText &text);

    void setFont(const QFont &font);
    int lineHeight() const { return lineHeight_; }
    // The part of every line that shows, for choosing a long line's piece.
    void setShownWidth(double left, double width);
    // The input method's text being composed at the position (empty for none), and its formats
    // (positions within the composition).
    void setPreedit(qsizetype position, const QString &preedit,
                    const QList<QTextLayout::FormatRange> &formats);
    // The whole text changed: every layout kept is dropped.
    void clear();
    // An edit changed the text: the layouts of the lines it touched are dropped, and those of the
    // lines after it follow them to their new numbers. Returns the lines it added (negative where
    // it took lines away).
    qsizetype edited(const PaneText::Change &change);

    double xOf(qsizetype line, qsizetype column);
    // Where the caret shows inside the composition at the column, cursor units into it.
    double preeditCursorX(qsizetype line, qsizetype column, int cursor);
    qsizetype columnAt(qsizetype line, double x);

    // The column after (or before) the character or the word at column, within the line.
    qsizetype nextColumn(qsizetype line, qsizetype column, QTextLayout::CursorMode mode);
    qsizetype previousColumn(qsizetype line, qsizetype column, QTextLayout::CursorMode mode);
    // The word at column: its start and end.
    std::pair<qsizetype, qsizetype> wordAt(qsizetype line, qsizetype column);

    // A piece of a line, columns first to end, widened so as not to split a surrogate pair.
    struct Window {
        qsizetype first;
        qsizetype end;
    };
    Window windowAround(qsizetype line, qsizetype first, qsizetype end) const;

    struct Selection {
        qsizetype start;
        qsizetype end; // past the line's end where the line break is selected
        QBrush background;
        QBrush foreground;
    };
    // Paints the line with its start at origin (its top left).
    void paintLine(QPainter &painter, qsizetype line, QPointF origin, const QRectF &clip,
                   const std::optional<Selection> &selection);

private:
    // A line laid out whole, or the piece of a long line that shows.
    struct Row {
        qsizetype firstColumn = 0;
        qsizetype endColumn = 0;
        double x = 0; // where its first column is on the line
        std::unique_ptr<QTextLayout> layout;
    };
    bool isLong(qsizetype line) const { return text_.lineLength(line) >= longLine; }
    Window shownPiece(qsizetype line) const;
    Window widened(qsizetype line, Window shown) const;
    Row &rowFor(qsizetype line);
    const Row *rowHolding(qsizetype line, qsizetype column);
    std::unique_ptr<QTextLayout> layOut(qsizetype line, Window window) const;
    QList<QTextOption::Tab> tabsOf(qsizetype line, qsizetype first, const QString &units) const;
    int indexIn(const Row &row, qsizetype line, qsizetype column) const;
    qsizetype columnOf(const Row &row, qsizetype line, int index) const;
    bool holdsPreedit(const Row &row, qsizetype line) const;
    void paintRow(QPainter &painter, const Row &row, qsizetype line, QPointF origin,
                  const QRectF &clip, const std::optional<Selection> &selection);

    PaneText &text_;
    QFont font_;
    int lineHeight_ = 1;
    double shownLeft_ = 0;
    double shownWidth_ = 0;
    qsizetype preeditPosition_ = -1;
    QString preedit_;
    QList<QTextLayout::FormatRange> preeditFormats_;
    std::unordered_map<qsizetype, Row> rows_;
    // The lines of the text the rows were laid out for.
    qsizetype lineCount_ = 1;
};
