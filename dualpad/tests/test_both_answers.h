#pragma once

#include "ModalAnswerer.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QTest>

// A file dialog drops the file it offers from its selection when a name is typed only while
// the name field has the focus, as it has for a user; a name typed before then loses to the
// offered file. So the answer waits for that focus and then types the path.
inline ModalAnswerer &acceptSettledPath(ModalAnswerer &answers, const QString &path) {
    answers.inspect([](QWidget *modal) {
        auto *name = modal->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (name && !QTest::qWaitFor([name] { return name->hasFocus(); }, 2000))
            qWarning("the file name field of %s never took the focus",
                     qPrintable(modal->objectName()));
    });
    return answers.acceptPath(path);
}
