// A second yardstick: an empty window with one line of text, which is all it takes for Qt to
// start its font system. It shows how much of a program's start-up is that alone.
#include <QApplication>
#include <QLabel>

int main(int argc, char **argv) {
    QApplication application(argc, argv);
    QLabel window(QStringLiteral("text"));
    window.show();
    return application.exec();
}
