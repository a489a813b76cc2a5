#include "BattleEndBox.h"

#include "FrameCentring.h"
#include "ProgramTitle.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

namespace {

// Qt wraps a box's text at 500 pixels at most; this box wraps it at half the screen's width,
// the whole screen's and not the part that panels leave free.
void wrapAtHalfTheScreen(QMessageBox &box) {
    auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    if (!label)
        return;
    const int halfScreen = box.screen()->geometry().width() / 2;
    const int oneLine = label->fontMetrics().horizontalAdvance(label->text());
    label->setMinimumWidth(qMin(oneLine, halfScreen));
    label->setMaximumWidth(halfScreen);
}

// A box that opens with its frame, and not its client area, in the middle of the screen.
class CentredBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent *event) override {
        // The base class settles the box's size here, so the frame is known only afterwards.
        QMessageBox::showEvent(event);
        FrameCentring::centreOn(*this, *screen());
    }
};

} // namespace

void showBattleEndBox(const QString &text) {
    // Without a parent the box blocks the whole application.
    CentredBox box(QMessageBox::NoIcon, programTitle(QCoreApplication::applicationFilePath()),
                   text);
    box.setTextFormat(Qt::PlainText);
    QPushButton *ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.setWindowModality(Qt::ApplicationModal);
    // Owned by the window the player is in, so that on Windows the box has no taskbar button
    // of its own.
    if (const QWidget *window = QApplication::activeWindow()) {
        box.winId();
        box.windowHandle()->setTransientParent(window->windowHandle());
    }
    wrapAtHalfTheScreen(box);
    box.exec();
}
