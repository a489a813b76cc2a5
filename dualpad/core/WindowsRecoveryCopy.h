#pragma once

#include <QtGlobal>

#include <optional>
#include <string>
#include <windows.h>

namespace WindowsFile {

// The old bytes of a file that a save writes in place, kept until the new ones are on disk: a
// failed save writes them back, and a save cut short (the program killed, the machine down)
// leaves them for the user. The copies are in the user's local application data,
// %LOCALAPPDATA%\dualpad, each named after its file and the time of the save:
// "todo.txt~20261225-175000".
class RecoveryCopy {
public:
    // Copies the file's first `length` bytes and puts them on disk; nothing where that fails.
    static std::optional<RecoveryCopy> of(HANDLE file, qint64 length, const std::wstring &fileName);

    // Writes the old bytes back over the file and puts them on disk.
    bool restore(HANDLE file) const;
    // Removes the copy, once the file holds what it should.
    void remove() const;

    // The folder of the copies, with the \\?\ prefix that lets their names be long; empty where
    // the system names no local application data.
    static std::wstring folderPath();

private:
    RecoveryCopy(std::wstring path, qint64 length)
        : path_(std::move(path))
        , length_(length) {}

    std::wstring path_;
    qint64 length_;
};

} // namespace WindowsFile
