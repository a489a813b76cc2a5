#pragma once

#include <QProxyStyle>

// Hinted buttons show their tooltip after half a second.
class TooltipStyle : public QProxyStyle {
    Q_OBJECT

public:
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr,
                  const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
};
