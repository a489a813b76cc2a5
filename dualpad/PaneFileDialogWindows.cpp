#include "PaneFileDialog.h"

#include <QDir>
#include <QStandardPaths>
#include <QWidget>

#include <vector>

#include <windows.h>

#include <commdlg.h>

namespace {

// The longest path the system's wide calls take, with its NUL.
constexpr std::size_t pathCapacity = 32768;

// The pairs of a type's name and its patterns, each ended by a NUL, the list by another.
QString systemFilter(const QList<PaneFileDialog::FileType> &types) {
    QString filter;
    for (const PaneFileDialog::FileType &type : types)
        filter += type.name + QChar(0) + type.patterns.join(u';') + QChar(0);
    return filter + QChar(0);
}

} // namespace

// The common dialog returns the name exactly as typed: without a default extension it appends
// none, whichever type is chosen, where the item dialog that Qt shows appends the chosen type's
// first one. Without a title of its own it shows the system's, "開く" or "名前を付けて保存" on a
// Japanese Windows.
bool PaneFileDialog::executeSystemDialog() {
    const QString filter = systemFilter(fileTypes);
    // The dialog opens in the last path's folder, offering its name, and writes the chosen path
    // over it.
    std::vector<wchar_t> file(pathCapacity, L'\0');
    const QString offered = QDir::toNativeSeparators(chosenPath);
    if (std::size_t(offered.size()) < file.size())
        offered.toWCharArray(file.data());

    OPENFILENAMEW request{};
    request.lStructSize = sizeof request;
    request.hwndOwner = parent ? reinterpret_cast<HWND>(parent->window()->winId()) : nullptr;
    request.lpstrFilter = reinterpret_cast<const wchar_t *>(filter.utf16());
    request.nFilterIndex = 1;
    request.lpstrFile = file.data();
    request.nMaxFile = DWORD(file.size());
    // With no path chosen yet, the folder where the system opens when the working folder holds no
    // file of the type; given no folder, it may open in the working folder, which is the
    // program's own when it is started from the desktop. Given the same folder each time, the
    // system opens instead in the folder last chosen in the program.
    const QString documents = QDir::toNativeSeparators(
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    if (chosenPath.isEmpty() && !documents.isEmpty())
        request.lpstrInitialDir = reinterpret_cast<const wchar_t *>(documents.utf16());
    // No question when the file exists, and a typed name of a missing file taken; the read-only
    // box hidden. The working folder stays: the system cannot remove a folder that is one.
    request.Flags = OFN_EXPLORER | OFN_ENABLESIZING | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    const BOOL chosen =
        purpose == Purpose::Open ? GetOpenFileNameW(&request) : GetSaveFileNameW(&request);
    if (!chosen)
        return false;
    chosenPath = QString::fromWCharArray(file.data());
    return true;
}
