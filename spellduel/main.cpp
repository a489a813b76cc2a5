#include "ApplicationSetup.h"
#include "ClockSeededRandom.h"
#include "Unit1.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    QApplication application(argc, argv);
    prepareApplication(application);
    ClockSeededRandom random;
    TForm1 Form1(random);
    Form1.show();
    return application.exec();
}
