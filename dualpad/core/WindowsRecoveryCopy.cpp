/*
 * Copies an open file's bytes to a passing name, flushes them and only then moves them to a dated
 * name, so a copy under its final name is complete. The object that of() returns holds just the
 * path and the length: it keeps no handle open, and dropping it deletes nothing. restore() reads
 * the copy back through the same copyBytes(), so it must come before remove().
 */
#include "WindowsRecoveryCopy.h"

#include "WindowsCalls.h"
#include "WindowsHandle.h"

#include <QByteArray>
#include <QDateTime>
#include <QRandomGenerator>

#include <knownfolders.h>
#include <shlobj.h>

namespace WindowsFile {
namespace {

// Copies `length` bytes between two files, from their starts.
bool copyBytes(HANDLE from, HANDLE to, qint64 length) {
    if (!seek(from, 0) || !seek(to, 0))
        return false;
    // At most 1 MiB at a time; for length 0 the buffer is empty, the loop does not run and the
    // copy succeeds.
    QByteArray buffer(qMin<qint64>(length, 1 << 20), Qt::Uninitialized);
    for (qint64 done = 0; done < length;) {
        DWORD count = 0;
        if (!calls().readFile(from, buffer.data(),
                              DWORD(qMin<qint64>(buffer.size(), length - done)), &count, nullptr) ||
            count == 0)
            return false; // a file cut short meanwhile has no old bytes left to keep
        if (!writeWhole(to, buffer.constData(), count))
            return false;
        done += count;
    }
    return true;
}

// A copy's name, from the file's name (shortened to leave room, never between the halves of a
// character) and the time.
std::wstring copyName(const std::wstring &fileName, int attempt) {
    std::wstring name = fileName.substr(0, 200);
    // Only a name that was cut can end in half a pair through the cut, so a shorter one is left as
    // it is.
    if (name.size() < fileName.size() && IS_HIGH_SURROGATE(name.back()))
        name.pop_back();
    name += L'~' + QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss"_qs).toStdWString();
    return attempt == 0 ? name : name + L'-' + std::to_wstring(attempt);
}

// Writes the copy under a passing name, so that no copy ever holds less than the old bytes.
std::optional<std::wstring> writePartial(const std::wstring &folder, HANDLE file, qint64 length) {
    const std::wstring partial =
        folder + L"\\." + std::to_wstring(QRandomGenerator::global()->generate()) + L".partial";
    Handle copy(calls().createFile(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!copy.isOpen())
        return std::nullopt;
    const bool written = copyBytes(file, copy.get(), length) && setLength(copy.get(), length) &&
                         calls().flushFileBuffers(copy.get());
    // Opened without sharing, the file could be neither moved nor deleted while this handle is
    // open.
    copy.close();
    if (written)
        return partial;
    DeleteFileW(partial.c_str());
    return std::nullopt;
}

bool isTaken(DWORD error) {
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS;
}

} // namespace

std::wstring RecoveryCopy::folderPath() {
    PWSTR local = nullptr;
    std::wstring folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &local))) {
        const std::wstring path = local;
        // Tested first, as a prefixed path also starts with two backslashes. A network path loses
        // those two: \\server\share becomes \\?\UNC\server\share.
        if (path.starts_with(LR"(\\?\)"))
            folder = path;
        else if (path.starts_with(LR"(\\)"))
            folder = LR"(\\?\UNC\)" + path.substr(2);
        else
            folder = LR"(\\?\)" + path;
        folder += L"\\dualpad";
    }
    CoTaskMemFree(local);
    return folder;
}

std::optional<RecoveryCopy> RecoveryCopy::of(HANDLE file, qint64 length,
                                             const std::wstring &fileName) {
    const std::wstring folder = folderPath();
    if (folder.empty() ||
        (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS))
        return std::nullopt;
    const std::optional<std::wstring> partial = writePartial(folder, file, length);
    if (!partial)
        return std::nullopt;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring path = folder + L'\\' + copyName(fileName, attempt);
        // Without MOVEFILE_REPLACE_EXISTING the move fails on a taken name, so an earlier copy of
        // the same second is kept and the next attempt adds "-1", "-2" and so on.
        if (calls().moveFile(partial->c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH))
            return RecoveryCopy(path, length);
        if (!isTaken(GetLastError()))
            break;
    }
    DeleteFileW(partial->c_str());
    return std::nullopt;
}

bool RecoveryCopy::restore(HANDLE file) const {
    Handle copy(calls().createFile(path_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    // The length is set after the bytes: where 10 old bytes go back over 50 new ones, the other 40
    // are cut off.
    return copy.isOpen() && copyBytes(copy.get(), file, length_) && setLength(file, length_) &&
           calls().flushFileBuffers(file);
}

void RecoveryCopy::remove() const {
    DeleteFileW(path_.c_str());
}

} // namespace WindowsFile
