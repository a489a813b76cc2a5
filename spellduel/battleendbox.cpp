#include "battleendbox.h"

#include "programtitle.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

void showBattleEndBox(const QString &text) {
    // Without a parent the box opens centred on the screen and blocks the whole application.
    QMessageBox box(QMessageBox::NoIcon, programTitle(QCoreApplication::applicationFilePath()),
                    text);
    QPushButton *ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}
