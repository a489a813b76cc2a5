/*
 * Paints a dark blue ellipse that fills the widget, and lets mouse events through to whatever lies
 * beneath.
 */
#include "circleshape.h"

#include <QPainter>

CircleShape::CircleShape(QWidget *parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CircleShape::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(QColor(0, 0, 128));
    // Half a pixel in on each side keeps the one-pixel outline inside the widget.
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}
