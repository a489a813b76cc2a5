#include "CentredMessageBox.h"

#include "FrameCentring.h"

#include <QPushButton>

CentredMessageBox::CentredMessageBox(QWidget *parent, const QString &caption, const QString &text,
                                     Icon icon)
    : QMessageBox(icon, caption, text, NoButton, parent) {
    setTextFormat(Qt::PlainText);
}

QPushButton *CentredMessageBox::appendButton(const QString &text) {
    // Buttons of one role keep the order they were added in under every dialog-button layout;
    // the yes, no and cancel roles would be reordered by some desktops.
    return addButton(text, ActionRole);
}

void CentredMessageBox::showEvent(QShowEvent *event) {
    // The base class settles the box's size here, so the centre is known only afterwards.
    QMessageBox::showEvent(event);
    FrameCentring::centreOn(*this, *screen());
}
