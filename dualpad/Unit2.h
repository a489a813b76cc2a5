#pragma once

#include <memory>
#include <QDialog>

namespace Ui {
class TAboutBox;
}

// The about box: created hidden at start and shown modally on request for the whole run.
class TAboutBox : public QDialog {
    Q_OBJECT

public:
    explicit TAboutBox(QWidget *parent = nullptr);
    ~TAboutBox() override;

    void setVisible(bool visible) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void growLabelsToTheirText();
    void centreOnScreen();

    std::unique_ptr<Ui::TAboutBox> ui;
};
