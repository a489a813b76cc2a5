#include "WindowsFile.h"

#include <QDir>
#include <QRandomGenerator>

#include <fcntl.h>
#include <io.h>
#include <optional>
#include <string>
#include <utility>
#include <windows.h>

namespace WindowsFile {
namespace {

// Closes the handle it holds.
class Handle {
public:
    explicit Handle(HANDLE handle)
        : handle_(handle) {}
    ~Handle() { close(); }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;

    bool isOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }
    HANDLE release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }
    void close() {
        if (isOpen())
            CloseHandle(release());
    }

private:
    HANDLE handle_;
};

// The system takes a name up to its first NUL: a name holding one would reach another file.
std::optional<std::wstring> nativeName(const QString &path) {
    if (path.contains(QChar(0)))
        return std::nullopt;
    return QDir::toNativeSeparators(path).toStdWString();
}

// Opened so that no other program may open it while it is written.
HANDLE openExclusively(const std::wstring &name, DWORD disposition) {
    return CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

bool isReadOnly(const std::wstring &name) {
    const DWORD attributes = GetFileAttributesW(name.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

// Replacing a file keeps its security, attributes and streams, but not its other names, and a
// link (reparse point) would be replaced by a file.
bool mayBeReplaced(HANDLE file, const std::wstring &name) {
    BY_HANDLE_FILE_INFORMATION information{};
    return GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &information) &&
           information.nNumberOfLinks == 1 &&
           !(GetFileAttributesW(name.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Empties the file, if it is one on disk, and writes the bytes to it.
WriteOutcome writeThrough(HANDLE file, const QByteArray &bytes) {
    const DWORD type = GetFileType(file);
    if (type == FILE_TYPE_PIPE)
        return WriteOutcome::CannotCreate;
    const bool onDisk = type == FILE_TYPE_DISK;
    if (onDisk &&
        (!SetFilePointerEx(file, LARGE_INTEGER{}, nullptr, FILE_BEGIN) || !SetEndOfFile(file)))
        return WriteOutcome::CannotCreate;
    for (qsizetype done = 0; done < bytes.size();) {
        DWORD written = 0;
        const DWORD chunk = DWORD(qMin<qsizetype>(bytes.size() - done, 1 << 24));
        if (!WriteFile(file, bytes.constData() + done, chunk, &written, nullptr) || written == 0)
            return WriteOutcome::WriteError;
        done += written;
    }
    if (onDisk && !FlushFileBuffers(file))
        return WriteOutcome::WriteError;
    return WriteOutcome::Written;
}

// Creates the new file beside the one it replaces: in the same folder, and so on the same disk.
HANDLE createBeside(const std::wstring &name, std::wstring &temporary) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        temporary = name + L"." + std::to_wstring(QRandomGenerator::global()->generate()) + L".tmp";
        const HANDLE file = openExclusively(temporary, CREATE_NEW);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS)
            return file;
    }
    return INVALID_HANDLE_VALUE;
}

// Puts the new file in the place of the old one, if there is one. Without a backup name, a failed
// replacement may have removed the old file already: then the new one takes its name all the same.
bool putInPlace(const std::wstring &temporary, const std::wstring &name, bool exists) {
    if (exists && ReplaceFileW(name.c_str(), temporary.c_str(), nullptr, 0, nullptr, nullptr))
        return true;
    return GetFileAttributesW(name.c_str()) == INVALID_FILE_ATTRIBUTES &&
           GetLastError() == ERROR_FILE_NOT_FOUND &&
           MoveFileExW(temporary.c_str(), name.c_str(), MOVEFILE_WRITE_THROUGH);
}

// Writes the bytes to a new file and puts it in the place of the old one, which hands its
// security, attributes and streams on to it. Nothing when the folder takes no new file or the old
// one cannot be replaced so: then it is written in place.
std::optional<WriteOutcome> replaceByNewFile(const std::wstring &name, bool exists,
                                             const QByteArray &bytes) {
    std::wstring temporary;
    Handle file(createBeside(name, temporary));
    if (!file.isOpen())
        return std::nullopt;
    const WriteOutcome outcome = writeThrough(file.get(), bytes);
    file.close();
    if (outcome == WriteOutcome::Written && putInPlace(temporary, name, exists))
        return outcome;
    DeleteFileW(temporary.c_str());
    // A failed write leaves the old file whole; a failed replacement leaves it to be written in
    // place.
    return outcome == WriteOutcome::Written ? std::nullopt : std::optional(outcome);
}

} // namespace

bool openForReading(QFile &file, const QString &path) {
    const auto name = nativeName(path);
    if (!name)
        return false;
    Handle handle(CreateFileW(name->c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    // A folder is not opened without FILE_FLAG_BACKUP_SEMANTICS; a device or pipe may never end.
    if (!handle.isOpen() || GetFileType(handle.get()) != FILE_TYPE_DISK)
        return false;
    // Binary, so that the C runtime passes every byte as it is.
    const int descriptor = _open_osfhandle(intptr_t(handle.get()), _O_RDONLY | _O_BINARY);
    if (descriptor < 0)
        return false;
    handle.release();
    if (!file.open(descriptor, QIODevice::ReadOnly | QIODevice::Unbuffered,
                   QFileDevice::AutoCloseHandle)) {
        _close(descriptor);
        return false;
    }
    return true;
}

WriteOutcome write(const QString &path, const QByteArray &bytes) {
    const auto name = nativeName(path);
    // A read-only file stays as it is, even where the system would let this user write it.
    if (!name || isReadOnly(*name))
        return WriteOutcome::CannotCreate;
    bool exists = false;
    {
        // Fails for a folder, a read-only file and a file that another program has open.
        Handle target(openExclusively(*name, OPEN_EXISTING));
        exists = target.isOpen();
        if (!exists && GetLastError() != ERROR_FILE_NOT_FOUND)
            return WriteOutcome::CannotCreate;
        if (exists && !mayBeReplaced(target.get(), *name))
            return writeThrough(target.get(), bytes);
    }
    if (const auto outcome = replaceByNewFile(*name, exists, bytes))
        return *outcome;
    Handle target(openExclusively(*name, OPEN_ALWAYS));
    if (!target.isOpen())
        return WriteOutcome::CannotCreate;
    return writeThrough(target.get(), bytes);
}

} // namespace WindowsFile
