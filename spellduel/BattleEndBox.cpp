#include "BattleEndBox.h"

#include "ProgramTitle.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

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

} // namespace

void showBattleEndBox(const QString &text) {
    // Without a parent the box opens centred on the screen and blocks the whole application.
    QMessageBox box(QMessageBox::NoIcon, programTitle(QCoreApplication::applicationFilePath()),
                    text);
    box.setTextFormat(Qt::PlainText);
    QPushButton *ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.setWindowModality(Qt::ApplicationModal);
    wrapAtHalfTheScreen(box);
    box.exec();
}
