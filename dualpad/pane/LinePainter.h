#pragma once

#include <QAbstractTextDocumentLayout>
#include <QHash>
#include <QPicture>
#include <QPixmap>
#include <QTextBlock>

class QPainter;
class QTextLine;
class QWidget;

// Paints the pane's lines as the text layout paints them, with the selection and the caret, but
// a long line only as far as it shows: for each repaint the layout goes through every character
// of a line, though only a screenful shows, and a caret blinking on it repaints twice a second.
// The picture of a long line's visible part is kept until the line, its place or its selection
// change, and the caret is painted on top.
class LinePainter {
public:
    struct Line {
        QTextBlock block;
        QRectF bounds; // where the block's layout is on the viewport
    };

    // lines: the visible ones, from the top.
    void paint(QWidget *viewport, const QRect &clip, const QList<Line> &lines,
               const QAbstractTextDocumentLayout::PaintContext &context, int cursorWidth);

private:
    struct Selection {
        int start;
        int end;
        QRgb background;
        QRgb foreground;
        bool operator==(const Selection &) const = default;
    };
    struct Picture {
        int revision = -1;
        qreal width = -1;
        QPointF origin;
        QSize size;
        QList<Selection> selections;
        QRgb text = 0;
        QPixmap pixmap;
        QPicture caret;
        int caretAt = -1;
        int caretWidth = 0;
    };

    static void paintShort(QPainter &painter, const Line &line, const QRect &clip,
                           const QAbstractTextDocumentLayout::PaintContext &context,
                           int cursorWidth);
    void paintLong(QPainter &painter, const Line &line, const QRect &row, const QRect &clip,
                   const QAbstractTextDocumentLayout::PaintContext &context, int cursorWidth);
    static QList<Selection> selectionsOf(const QTextBlock &block,
                                         const QAbstractTextDocumentLayout::PaintContext &context);
    static void draw(QPainter &painter, const QTextLine &line, const QPointF &origin,
                     const QRect &clip, const QList<Selection> &selections, QRgb text);

    QHash<int, Picture> pictures_;
};
