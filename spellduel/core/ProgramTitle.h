#pragma once

#include <QString>

// The title of the program's message boxes, made from the program file's name:
// folder dropped, cut before the first ".", all letters after the first in lower case.
QString programTitle(const QString &programFilePath);
