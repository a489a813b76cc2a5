#pragma once

#include "CodePage.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The editor text file: a pane's text as bytes in the system's code page, CR LF line breaks,
// nothing added. Failures come back as the message to show, without its final ".". A name that
// would reach the system as the bytes of another name (a lone surrogate, a NUL, the replacement
// mark that stands for undecodable bytes) is neither read nor written.
namespace EditorTextFile {

// The largest text a pane holds, in bytes of the file after the reading rules: 64 MiB. At this
// size, whatever its lines, a pane opens the file to an idle window in about 0.7 s and shows a
// key, a caret move or a click within 50 ms (bench/dualpad/run-shapes measures every shape). A
// larger file is refused by its size before it is read.
inline constexpr qint64 maximumBytes = 64 * 1024 * 1024;

// Line breaks become CR LF (a byte after a lead byte belongs to its character), and the text ends
// at the first NUL byte. Nothing is converted.
QByteArray applyReadingRules(const QByteArray &raw, const CodePage &codePage);

struct ReadResult {
    QByteArray bytes; // the file after the reading rules
    QString failure;  // empty on success
};
// Reads a regular file, once links are followed: anything else (a device, a pipe, a socket, a
// folder), and a file whose reading would wait, is "ファイル %s は開けません", like a file that
// cannot be opened, and a file larger than a pane holds, or than the memory left can hold, is
// "文字列の大きさが メモ の制限を越えました".
ReadResult read(const QString &path, const CodePage &codePage);

// "文字列の大きさが メモ の制限を越えました": a text larger than a pane holds.
QString tooLargeMessage();

// Writes the file: "" on success, else "ファイル %s を作成できません" or
// "ストリームへの書き込みエラー". A new file, or a lone regular file that a new one can stand in
// for in every way but its content, is replaced at once, and a failure leaves it as it was;
// anything else is written in place, where on POSIX systems a failure writes the old bytes back
// (PosixTextFile), and a terminal, pipe or socket is refused.
QString write(const QString &path, const QByteArray &bytes);

// Keeps the bytes of a text the program must end without saving, in a file of the user's own
// named after `name` and the time: in the folder of the recovery copies on POSIX systems (see
// RecoveryCopy), nowhere yet on Windows. The path kept, or nothing where it could not be kept.
std::optional<QString> keepUnsaved(const QByteArray &bytes, const QString &name);

} // namespace EditorTextFile
