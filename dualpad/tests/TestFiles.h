#pragma once

#include "Pane.h"

#include <QFile>
#include <QTest>

// Files and pane state as the window tests look at them.

inline QByteArray bytesOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

inline void writeBytes(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

inline bool isModified(const Pane *pane) {
    return pane->document()->isModified();
}
