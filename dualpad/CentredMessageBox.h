#pragma once

#include <QMessageBox>

// A message box that opens in the middle of its screen rather than over its parent window,
// with its buttons in the order they were added whatever the desktop's usual order, and its text
// within half the screen's width, even a word too long for that (a path).
class CentredMessageBox : public QMessageBox {
    Q_OBJECT

public:
    CentredMessageBox(QWidget *parent, const QString &caption, const QString &text, Icon icon);

    // Adds a button after the ones already there.
    QPushButton *appendButton(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void breakWordsWiderThan(qreal width);
};
