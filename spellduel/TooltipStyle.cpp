/*
 * Answers one style hint itself and forwards the others to the proxied style.
 */
#include "TooltipStyle.h"

int TooltipStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                            QStyleHintReturn *returnData) const {
    // The hint is in milliseconds.
    if (hint == SH_ToolTip_WakeUpDelay)
        return 500;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
