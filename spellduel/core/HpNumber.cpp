/*
 * Converts between the text of number fields and their values.
 */
#include "HpNumber.h"

qint32 readNumber(const QString &text) {
    // toInt() gives 0 for text that is empty, malformed or out of range.
    return text.toInt();
}

QString numberText(qint32 value) {
    return QString::number(value);
}

QString changedNumber(const QString &text, int change) {
    // Unsigned addition wraps; 3000 and -400 still give 2600.
    const quint32 sum = quint32(readNumber(text)) + quint32(change);
    return numberText(qint32(sum));
}
