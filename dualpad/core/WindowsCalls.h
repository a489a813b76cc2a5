#pragma once

#include <QtGlobal>

#include <windows.h>

namespace WindowsFile {

// The system calls through which a file is saved on Windows, one replaceable table, so that tests
// can make any of them fail. Each entry behaves as the call of its name.
struct Calls {
    decltype(&::CreateFileW) createFile;
    decltype(&::ReadFile) readFile;
    decltype(&::WriteFile) writeFile;
    decltype(&::SetFilePointerEx) setFilePointer;
    decltype(&::SetEndOfFile) setEndOfFile;
    decltype(&::FlushFileBuffers) flushFileBuffers;
    decltype(&::MoveFileExW) moveFile;
    decltype(&::ReplaceFileW) replaceFile;

    // The system's own calls.
    static const Calls real;
};

// The table the file code calls through: the system's own, unless a test has put another.
Calls &calls();

// Writes all the bytes from where the handle stands.
bool writeWhole(HANDLE file, const char *bytes, qint64 size);
// Moves the handle to the offset from the start.
bool seek(HANDLE file, qint64 offset);
// Cuts or extends the file to the length.
bool setLength(HANDLE file, qint64 length);

} // namespace WindowsFile
