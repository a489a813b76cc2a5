#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// The editor's files on Windows, through the system's own calls with wide-character names, so
// that a save keeps the file as it was: its other names, its access list, attributes and streams.
// A file is read while other programs may read it but not write it, and written while no other
// program has it open.
namespace WindowsFile {

// Opens a file on disk for reading: false for a missing file, a folder, a device, a pipe, or a
// file that another program holds open for writing.
bool openForReading(QFile &file, const QString &path);

enum class WriteOutcome { Written, CannotCreate, WriteError };

// A file with one name is replaced by a new one that takes over its security, attributes and
// streams, so that a failed save leaves it whole; a file with more names, or one that cannot be
// replaced so, is written in place, its old bytes kept in a recovery copy until the new ones are
// on disk and written back where the save fails. A device is written as it is; a pipe is refused:
// writing may wait.
WriteOutcome write(const QString &path, const QByteArray &bytes);

} // namespace WindowsFile
