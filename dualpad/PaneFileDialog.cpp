#include "PaneFileDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>

// The first is selected when the dialog opens. "*" lists every file, with a "." or without.
const QList<PaneFileDialog::FileType> PaneFileDialog::fileTypes{
    {QStringLiteral("テキスト文書"), {QStringLiteral("*.txt")}},
    {QStringLiteral("HTML文書"), {QStringLiteral("*.html"), QStringLiteral("*.htm")}},
    {QStringLiteral("すべてのファイル"), {QStringLiteral("*")}},
};

PaneFileDialog::PaneFileDialog(const QString &name, Purpose purpose, QWidget *parent)
    : name(name)
    , purpose(purpose)
    , parent(parent) {}

bool PaneFileDialog::execute() {
#ifdef Q_OS_WIN
    // The system's own dialog, as Windows users know it. Elsewhere Qt's, the same on every
    // desktop: a platform's dialog may ask before overwriting or add a suffix of its own.
    if (QGuiApplication::platformName() == u"windows")
        return executeSystemDialog();
#endif
    return executeQtDialog();
}

bool PaneFileDialog::executeQtDialog() {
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
    dialog.setOptions(QFileDialog::DontConfirmOverwrite | QFileDialog::HideNameFilterDetails |
                      QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(purpose == Purpose::Open ? QFileDialog::AcceptOpen
                                                  : QFileDialog::AcceptSave);
    // A typed name of a file that does not exist is accepted; opening it then fails visibly.
    dialog.setFileMode(QFileDialog::AnyFile);
    QStringList filters;
    for (const FileType &type : fileTypes)
        filters.append(QStringLiteral("%1 (%2)").arg(type.name, type.patterns.join(u' ')));
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.constFirst());
    if (!chosenPath.isEmpty()) {
        dialog.setDirectory(QFileInfo(chosenPath).absolutePath());
        dialog.selectFile(chosenPath);
    }
}
