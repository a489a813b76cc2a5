#pragma once

#include "EditorFixture.h"
#include "ModalAnswerer.h"
#include "TestFiles.h"

#include <QDir>
#include <QTemporaryDir>

// The editor with both panes and the joining buffer, a folder for files and the answers to its
// boxes and dialogs.
struct Scene {
    EditorFixture editor;
    ModalAnswerer answers;
    QTemporaryDir folder;
    Pane *left = editor.pane("Memo1");
    Pane *right = editor.pane("Memo2");
    Pane *buffer = editor.pane("Memo3");

    // A file's path as the program shows it, with the system's separators.
    QString path(const QString &name) const {
        return QDir::toNativeSeparators(folder.filePath(name));
    }
    // A path whose folder does not exist, so that saving there fails.
    QString unwritable() const { return path(QStringLiteral("gone/x.txt")); }

    void type(Pane *pane, const QString &text) const { QTest::keyClicks(pane, text); }
    // Opens a file into a pane through the pane's own Open.
    void open(Pane *pane, const QString &file) {
        answers.acceptPath(file);
        editor.choose(pane == left ? "Open1" : "Open2");
    }
    // Opens a file of the given bytes, written into the folder, into a pane.
    void load(Pane *pane, const QString &name, const QByteArray &bytes) {
        writeBytes(path(name), bytes);
        open(pane, path(name));
    }
    // Runs the joined save, answering its dialog with the path (or cancelling for "").
    void joinedSave(const QString &name) {
        if (name.isEmpty())
            answers.cancel();
        else
            answers.acceptPath(path(name));
        editor.choose("N19");
    }
};
