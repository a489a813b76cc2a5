#include "WindowsFile.h"

#include "WindowsCalls.h"
#include "WindowsHandle.h"
#include "WindowsRecoveryCopy.h"

#include <QDir>
#include <QRandomGenerator>

#include <fcntl.h>
#include <io.h>
#include <optional>
#include <string>
#include <windows.h>

namespace WindowsFile {
namespace {

// The system takes a name up to its first NUL: a name holding one would reach another file.
std::optional<std::wstring> nativeName(const QString &path) {
    if (path.contains(QChar(0)))
        return std::nullopt;
    return QDir::toNativeSeparators(path).toStdWString();
}

// Opened so that no other program may open it while it is written.
HANDLE openExclusively(const std::wstring &name, DWORD disposition, DWORD access = GENERIC_WRITE) {
    return calls().createFile(name.c_str(), access, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
}

// An existing file opened for writing, and for reading where the user may, which a copy of its
// old bytes needs.
HANDLE openTarget(const std::wstring &name, DWORD disposition, bool &readable) {
    const HANDLE file = openExclusively(name, disposition, GENERIC_READ | GENERIC_WRITE);
    readable = file != INVALID_HANDLE_VALUE;
    if (!readable && GetLastError() == ERROR_ACCESS_DENIED)
        return openExclusively(name, disposition);
    return file;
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

// The name after the last separator of a native path.
std::wstring fileNameOf(const std::wstring &name) {
    return name.substr(name.find_last_of(L'\\') + 1);
}

// Writes the file over as it is, so that it keeps its names, security, attributes and streams,
// with its old bytes kept aside until the new ones are on disk.
WriteOutcome writeInPlace(HANDLE file, const std::wstring &name, const QByteArray &bytes) {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size))
        return WriteOutcome::CannotCreate;
    const std::optional<RecoveryCopy> copy =
        RecoveryCopy::of(file, size.QuadPart, fileNameOf(name));
    if (!copy)
        return WriteOutcome::CannotCreate;
    if (seek(file, 0) && writeWhole(file, bytes.constData(), bytes.size()) &&
        setLength(file, bytes.size()) && calls().flushFileBuffers(file)) {
        copy->remove();
        return WriteOutcome::Written;
    }
    // Where the old bytes cannot be written back, the copy stays for the user.
    if (copy->restore(file))
        copy->remove();
    return WriteOutcome::WriteError;
}

// Writes the bytes over what the handle holds: a file on disk in place, with its old bytes kept
// aside, which needs them readable; a device as it is. A pipe is refused: writing may wait.
WriteOutcome writeOver(HANDLE file, const std::wstring &name, bool readable,
                       const QByteArray &bytes) {
    switch (GetFileType(file)) {
    case FILE_TYPE_DISK:
        return readable ? writeInPlace(file, name, bytes) : WriteOutcome::CannotCreate;
    case FILE_TYPE_PIPE:
        return WriteOutcome::CannotCreate;
    default:
        return writeWhole(file, bytes.constData(), bytes.size()) ? WriteOutcome::Written
                                                                 : WriteOutcome::WriteError;
    }
}

// Writes the bytes to a new file and puts them on disk.
bool writeNew(HANDLE file, const QByteArray &bytes) {
    return writeWhole(file, bytes.constData(), bytes.size()) && calls().flushFileBuffers(file);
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
    if (exists &&
        calls().replaceFile(name.c_str(), temporary.c_str(), nullptr, 0, nullptr, nullptr))
        return true;
    return GetFileAttributesW(name.c_str()) == INVALID_FILE_ATTRIBUTES &&
           GetLastError() == ERROR_FILE_NOT_FOUND &&
           calls().moveFile(temporary.c_str(), name.c_str(), MOVEFILE_WRITE_THROUGH);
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
    const bool written = writeNew(file.get(), bytes);
    file.close();
    if (written && putInPlace(temporary, name, exists))
        return WriteOutcome::Written;
    DeleteFileW(temporary.c_str());
    // A failed write leaves the old file whole; a failed replacement leaves it to be written in
    // place.
    return written ? std::nullopt : std::optional(WriteOutcome::WriteError);
}

} // namespace

bool openForReading(QFile &file, const QString &path) {
    const auto name = nativeName(path);
    if (!name)
        return false;
    Handle handle(calls().createFile(name->c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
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
    bool readable = false;
    {
        // Fails for a folder, a read-only file and a file that another program has open.
        Handle target(openTarget(*name, OPEN_EXISTING, readable));
        exists = target.isOpen();
        if (!exists && GetLastError() != ERROR_FILE_NOT_FOUND)
            return WriteOutcome::CannotCreate;
        if (exists && !mayBeReplaced(target.get(), *name))
            return writeOver(target.get(), *name, readable, bytes);
    }
    if (const auto outcome = replaceByNewFile(*name, exists, bytes))
        return *outcome;
    Handle target(openTarget(*name, OPEN_ALWAYS, readable));
    if (!target.isOpen())
        return WriteOutcome::CannotCreate;
    return writeOver(target.get(), *name, readable, bytes);
}

} // namespace WindowsFile
