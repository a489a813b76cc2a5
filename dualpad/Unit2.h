#pragma once

#include "ui_Unit2.h"

#include <QDialog>

// The about box: created hidden at start and shown modally on request for the whole run.
class TAboutBox : public QDialog, private Ui::TAboutBox {
    Q_OBJECT

public:
    explicit TAboutBox(QWidget *parent = nullptr);

    void setVisible(bool visible) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void growLabelsToTheirText();
    void centreOnScreen();
};
