#pragma once

#include <QString>
#include <QtGlobal>

// Number fields hold a 32-bit signed value as plain decimal text.
qint32 readNumber(const QString &text);
QString numberText(qint32 value);

// Adds with 32-bit two's-complement wrap-around, never undefined overflow.
QString changedNumber(const QString &text, int change);
