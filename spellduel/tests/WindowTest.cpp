/*
 * Checks after a test function that its windows are gone, and lets the environment replace the
 * window's typeface.
 */
#include "WindowTest.h"

void WindowTest::cleanup() {
    QVERIFY2(!QApplication::activeModalWidget(), "a box was left open");
    // Windows closed with deleteLater, such as a tooltip, go with the next events.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList leftOver;
    for (const QWidget *window : QApplication::topLevelWidgets())
        leftOver << QString::fromLatin1(window->metaObject()->className()) + ' ' +
                        window->objectName();
    QVERIFY2(leftOver.isEmpty(), qPrintable(leftOver.join(", ")));
}

void useStandInFaceFromEnvironment() {
    const QString face = qEnvironmentVariable("SPELLDUEL_STAND_IN_FACE");
    if (face.isEmpty())
        return;
    const QString windowFace = QStringLiteral("ＭＳ Ｐゴシック");
    // Inserting appends to the list of substitutes, so older ones are removed first; otherwise one
    // of them could be picked before the wanted face.
    QFont::removeSubstitutions(windowFace);
    QFont::insertSubstitution(windowFace, face);
}
