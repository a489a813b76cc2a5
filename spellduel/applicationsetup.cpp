/*
 * Registers the substitute fonts in order of preference and installs the tooltip style, which the
 * application then owns.
 */
#include "applicationsetup.h"

#include "tooltipstyle.h"

#include <QApplication>
#include <QFont>

void prepareApplication(QApplication &application) {
    QFont::insertSubstitutions(QStringLiteral("ＭＳ Ｐゴシック"),
                               {QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP")});
    application.setStyle(new TooltipStyle);
}
