#include "CircleShape.h"

#include <QPainter>

CircleShape::CircleShape(QWidget *parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CircleShape::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // Aliased, so the outline is one whole pixel of black all round.
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(QColor(0, 0, 128));
    painter.drawEllipse(rect().adjusted(0, 0, -1, -1));
}
