/*
 * Sends writes, seeks and length changes through one changeable table of system calls, which
 * starts as a copy of the real one.
 */
#include "WindowsCalls.h"

namespace WindowsFile {

const Calls Calls::real = {
    &::CreateFileW,  &::ReadFile,         &::WriteFile,   &::SetFilePointerEx,
    &::SetEndOfFile, &::FlushFileBuffers, &::MoveFileExW, &::ReplaceFileW,
};

Calls &calls() {
    static Calls current = Calls::real;
    return current;
}

bool writeWhole(HANDLE file, const char *bytes, qint64 size) {
    for (qint64 done = 0; done < size;) {
        DWORD written = 0;
        // WriteFile counts in 32 bits, so the bytes go in chunks of at most 16 MiB: 40 MiB takes
        // 16, 16 and 8.
        const DWORD chunk = DWORD(qMin<qint64>(size - done, 1 << 24));
        if (!calls().writeFile(file, bytes + done, chunk, &written, nullptr) || written == 0)
            return false;
        done += written;
    }
    return true;
}

bool seek(HANDLE file, qint64 offset) {
    LARGE_INTEGER position{};
    position.QuadPart = offset;
    return calls().setFilePointer(file, position, nullptr, FILE_BEGIN);
}

bool setLength(HANDLE file, qint64 length) {
    return seek(file, length) && calls().setEndOfFile(file);
}

} // namespace WindowsFile
