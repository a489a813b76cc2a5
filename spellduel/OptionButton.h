#pragma once

#include <QRadioButton>

// A radio button of the action group: the whole of its bounds takes clicks, and it is
// a tab stop only while it is checked.
class OptionButton : public QRadioButton {
    Q_OBJECT

public:
    explicit OptionButton(QWidget *parent = nullptr);

protected:
    bool hitButton(const QPoint &position) const override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void followCheckedState(bool checked);
};
