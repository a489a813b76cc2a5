#pragma once

#include <QByteArray>
#include <QString>

// Reading and saving a file on a POSIX system, through the table of SystemCalls. A path is
// resolved once, as the system's open() resolves it, and only the file it resolves to is read
// or written.
namespace PosixTextFile {

enum class Failure { None, CannotOpen, CannotCreate, WriteError, TooLarge };

struct Read {
    QByteArray raw; // at most maximumBytes + 1 bytes: more says the file is too large
    Failure failure = Failure::None;
};
// Reads a regular file only: a device, terminal, pipe or socket is not even opened, and a
// file that would make the read wait (those under /proc that wait for news) cannot be opened.
// A file another program holds a write lock on for longer than a moment cannot be opened either.
Read read(const QString &path, qint64 maximumBytes);

// Saves the bytes. A new file appears whole or not at all. A lone regular file that a new one
// can stand in for in every way but its content (owner, group, mode, extended attributes,
// access lists, inode flags) is replaced, and a failure leaves it as it was; any other file is
// written in place, keeping its old bytes in a RecoveryCopy until the new ones are on disk and
// writing them back on a failure. A device is written as it is, never waiting for long; a
// terminal, pipe or socket is refused. Where the name comes to lead to another file while the
// save holds one (renamed over, removed), the save starts again from the path.
Failure write(const QString &path, const QByteArray &bytes);

} // namespace PosixTextFile
