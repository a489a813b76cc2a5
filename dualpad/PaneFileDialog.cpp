#include "PaneFileDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>

namespace {
// The system's own dialogs on Windows, as its users know them. Elsewhere Qt's, the same on every
// desktop: a platform's dialog may ask before overwriting or add a suffix of its own.
bool usesSystemDialog() {
    return QGuiApplication::platformName() == u"windows";
}
} // namespace

PaneFileDialog::PaneFileDialog(const QString &name, Purpose purpose, QWidget *parent)
    : name(name)
    , purpose(purpose)
    , parent(parent) {}

bool PaneFileDialog::execute() {
    // Built afresh for each run: an idle file dialog would keep watching the file system.
    QFileDialog dialog(parent);
    configure(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    // Qt's dialog gives "/" on every system; the user reads the path as the system writes it.
    chosenPath = QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
    return true;
}

void PaneFileDialog::configure(QFileDialog &dialog) const {
    dialog.setObjectName(name);
    // The file-type list shows the types' names only, as the filters below are named.
    QFileDialog::Options options =
        QFileDialog::DontConfirmOverwrite | QFileDialog::HideNameFilterDetails;
    if (!usesSystemDialog())
        options |= QFileDialog::DontUseNativeDialog;
    dialog.setOptions(options);
    dialog.setAcceptMode(purpose == Purpose::Open ? QFileDialog::AcceptOpen
                                                  : QFileDialog::AcceptSave);
    // A typed name of a file that does not exist is accepted; opening it then fails visibly.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({QStringLiteral("テキスト文書 (*.txt)"),
                           QStringLiteral("HTML文書 (*.html *.htm)"),
                           QStringLiteral("すべてのファイル (*)")});
    dialog.selectNameFilter(dialog.nameFilters().constFirst());
    if (!chosenPath.isEmpty()) {
        dialog.setDirectory(QFileInfo(chosenPath).absolutePath());
        dialog.selectFile(chosenPath);
    } else if (usesSystemDialog()) {
        // Qt would hand the system dialog the working folder, which is the program's own folder
        // when it is started from the desktop; with none the system picks the folder it knows.
        dialog.setDirectory(QString());
    }
}
