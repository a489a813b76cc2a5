#include "ApplicationSetup.h"
#include "Unit1.h"
#include "Unit2.h"

#include <QApplication>
#include <QIcon>

int main(int, char *argv[]) {
    ApplicationSetup::adoptLocaleCodePage();
    // The program reads no command line, so Qt gets the program's name alone: Qt's own options
    // (-reverse, -style, -qwindowgeometry, ...) would change the window.
    int argumentCount = 1;
    QApplication application(argumentCount, argv);
    ApplicationSetup::prepare(application);
    TForm1 Form1;
    // The about box is created here, hidden, and lives until the program ends.
    TAboutBox AboutBox(&Form1);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/dualpad/dualpad.ico")));
    Form1.show();
    return application.exec();
}
