#pragma once

#include <QAbstractTextDocumentLayout>
#include <QHash>
#include <QPicture>
#include <QPixmap>
#include <QTextBlock>

class QPainter;
class QTextLine;

// Paints lines too long for the text layout to paint in good time: for each repaint the layout
// goes through every character of a line, though only a screenful shows, and a caret blinking
// on it repaints twice a second. This paints the glyphs and the selection of the part of a long
// line that shows, as the layout would have painted them, keeps that picture until the line,
// its place or its selection change, and paints the caret on top.
class LongLinePainter {
public:
    struct Line {
        QTextBlock block;
        QPointF origin; // where the block's layout has its top left corner on the viewport
        QRect row;      // the part of the viewport the line takes
    };

    void paint(QPainter &painter, const Line &line, const QRect &clip,
               const QAbstractTextDocumentLayout::PaintContext &context, int cursorWidth);
    // Forgets the pictures of all lines but these.
    void keepOnly(const QList<Line> &lines);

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

    static QList<Selection> selectionsOf(const QTextBlock &block,
                                         const QAbstractTextDocumentLayout::PaintContext &context);
    static void draw(QPainter &painter, const QTextLine &line, const QPointF &origin,
                     const QRect &clip, const QList<Selection> &selections, QRgb text);

    QHash<int, Picture> pictures_;
};
