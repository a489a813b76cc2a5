#include "ApplicationSetup.h"
#include "Unit1.h"
#include "Unit2.h"

#include <QApplication>
#include <QIcon>

#include <csignal>

int main(int, char *argv[]) {
#ifdef SIGXFSZ
    // Past the user's limit of a file's size a write fails, and the save says so, instead of
    // the system ending the program and both panes' text with it.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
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
