#pragma once

#include <QWidget>

// A navy circle with a thin black outline, filling its bounds; clicks pass through it.
class CircleShape : public QWidget {
    Q_OBJECT

public:
    explicit CircleShape(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
