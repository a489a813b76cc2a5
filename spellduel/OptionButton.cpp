#include "OptionButton.h"

OptionButton::OptionButton(QWidget *parent)
    : QRadioButton(parent) {
    followCheckedState(false);
    connect(this, &QAbstractButton::toggled, this, &OptionButton::followCheckedState);
}

bool OptionButton::hitButton(const QPoint &position) const {
    return rect().contains(position);
}

// Qt's radio buttons rewrite the focus policies of their group on every focus-in, which
// would make the last focused option the group's tab stop instead of the checked one.
void OptionButton::focusInEvent(QFocusEvent *event) {
    QWidget::focusInEvent(event);
}

void OptionButton::followCheckedState(bool checked) {
    setFocusPolicy(checked ? Qt::StrongFocus : Qt::ClickFocus);
}
