#pragma once

#include "Descriptor.h"

#include <QByteArray>

#include <optional>

// The old bytes of a file that a save writes in place, kept until the new ones are on disk: a
// failed save writes them back, and a save cut short (the program killed, the machine down)
// leaves them for the user. The copies are the user's alone, mode 0600 in a folder of mode 0700,
// $XDG_STATE_HOME/dualpad (~/.local/state/dualpad), each named after its file and the time of
// the save: "todo.txt~20261225-175000".
class RecoveryCopy {
public:
    // Copies the file's first `length` bytes and puts them on disk; nothing where that fails.
    static std::optional<RecoveryCopy> of(int file, off_t length, const QByteArray &fileName);

    // Writes the old bytes back over the file and puts them on disk.
    bool restore(int file) const;
    // Removes the copy, once the file holds what it should.
    void remove();

    // Keeps a text that was never saved, as the bytes a save would write, in a copy of its own
    // named after `name` and the time, in the first of the folders below that takes it whole;
    // the copy's path (its name alone where the folder's path
    // cannot be read), or nothing where it could not be kept.
    static std::optional<QByteArray> keep(const QByteArray &bytes, const QByteArray &name);

    // The folder of the copies, made where it is missing and kept at mode 0700: the first of
    // $XDG_STATE_HOME/dualpad, $HOME/.local/state/dualpad and .local/state/dualpad in the running
    // user's home folder as the user list gives it, that is the running user's own with every
    // folder and link on its way the running user's or root's. Not open where none is.
    static Descriptor openFolder();

private:
    RecoveryCopy(Descriptor folder, Descriptor copy, QByteArray name, off_t length);

    Descriptor folder_;
    Descriptor copy_;
    QByteArray name_;
    off_t length_;
};
