/*
 * Gives dotless paths an ending: "notes" becomes "notes.txt", "notes.md" stays.
 */
#include "DefaultExtension.h"

QString DefaultExtension::appliedTo(const QString &path) {
    if (path.contains(QLatin1Char('.')))
        return path;
    return path + QStringLiteral(".txt");
}
