// Another program on the clipboard of the X server: offers the formats given, each as
// TYPE=HEX (its data in hexadecimal; text/plain in UTF-8), prints "offered" once it owns the
// clipboard, and runs until it is ended.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cstdio>

int main(int argc, char **argv) {
    QGuiApplication application(argc, argv);
    auto *offered = new QMimeData;
    for (const QString &argument : application.arguments().mid(1)) {
        const qsizetype equals = argument.indexOf(u'=');
        if (equals < 0) {
            std::fputs("usage: foreign_clipboard_owner TYPE=HEX...\n", stderr);
            return 2;
        }
        const QString type = argument.left(equals);
        const QByteArray data = QByteArray::fromHex(argument.mid(equals + 1).toLatin1());
        // The plain text as Qt offers it to the window system, in each of its text formats.
        if (type == u"text/plain")
            offered->setText(QString::fromUtf8(data));
        else
            offered->setData(type, data);
    }
    QGuiApplication::clipboard()->setMimeData(offered);
    std::puts("offered");
    std::fflush(stdout);
    return application.exec();
}
