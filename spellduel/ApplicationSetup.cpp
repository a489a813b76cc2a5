#include "ApplicationSetup.h"

#include "TooltipStyle.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QWidget>

namespace {

// Qt reports a plain top-level widget as a filler; screen readers name the window the focus
// is in from the frame above it.
QAccessibleInterface *battleWindowAccessible(const QString &className, QObject *object) {
    if (className == QLatin1String("TForm1") && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

void ApplicationSetup::prepare(QApplication &application) {
    // A Japanese Windows has the window's face and uses it as it is; elsewhere the installed
    // faces nearest to it stand in.
    const QString face = QStringLiteral("ＭＳ Ｐゴシック");
    if (!QFontDatabase::families().contains(face))
        QFont::insertSubstitutions(
            face, {QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP")});
    application.setStyle(new TooltipStyle);
    QAccessible::installFactory(battleWindowAccessible);
}
