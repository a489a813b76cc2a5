#pragma once

#include <QMessageBox>

// A message box that opens in the middle of its screen rather than over its parent window,
// with its buttons in the order they were added whatever the desktop's usual order.
class CentredMessageBox : public QMessageBox {
    Q_OBJECT

public:
    CentredMessageBox(QWidget *parent, const QString &caption, const QString &text, Icon icon);

    // Adds a button after the ones already there.
    QPushButton *appendButton(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
};
