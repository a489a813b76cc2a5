#include "ApplicationSetup.h"

#include "CodePage.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

void ApplicationSetup::adoptLocaleCodePage() {
    CodePage::setSystem(CodePage::fromLocale());
}

void ApplicationSetup::prepare(QApplication &application) {
    // The name alone, not a display name: Qt would append a display name to every caption.
    QApplication::setApplicationName(QStringLiteral("ミルフェア"));
    auto *translator = new QTranslator(&application);
    if (translator->load(QLocale(QLocale::Japanese), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
    // A Japanese Windows has the window's face and uses it as it is; elsewhere the installed
    // faces nearest to it stand in.
    const QString face = QStringLiteral("ＭＳ Ｐゴシック");
    if (!QFontDatabase::families().contains(face))
        QFont::insertSubstitutions(
            face, {QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP")});
}
