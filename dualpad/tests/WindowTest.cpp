#include "WindowTest.h"

#include "ModalAnswerer.h"

void WindowTest::cleanup() {
    const QStringList unexpected = ModalAnswerer::takeUnexpected();
    const QStringList unused = ModalAnswerer::takeUnused();
    QVERIFY2(unexpected.isEmpty(),
             qPrintable(QStringLiteral("no answer was queued for: ") + unexpected.join(", ")));
    // A test that failed half-way leaves its later answers unused: that says nothing more.
    QVERIFY2(unused.isEmpty() || QTest::currentTestFailed(),
             qPrintable(QStringLiteral("answers left unused, by answerer: ") + unused.join(", ")));
    QVERIFY2(!QApplication::activeModalWidget(), "a box was left open");
    // Windows closed with deleteLater, such as a tooltip, go with the next events.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList leftOver;
    for (const QWidget *window : QApplication::topLevelWidgets())
        leftOver << QString::fromLatin1(window->metaObject()->className()) + ' ' +
                        window->objectName();
    QVERIFY2(leftOver.isEmpty(), qPrintable(leftOver.join(", ")));
}
