#include "ApplicationSetup.h"
#include "ClockSeededRandom.h"
#include "Unit1.h"

#include <QApplication>

int main(int, char *argv[]) {
    // The program reads no command line, so Qt gets the program's name alone: Qt's own options
    // (-reverse, -style, -qwindowgeometry, ...) would change the window.
    int argumentCount = 1;
    QApplication application(argumentCount, argv);
    ApplicationSetup::prepare(application);
    ClockSeededRandom random;
    TForm1 Form1(random);
    Form1.show();
    return application.exec();
}
