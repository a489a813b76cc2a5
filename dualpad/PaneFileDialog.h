#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QFileDialog;
class QWidget;

// One of the editor's open or save dialogs. The object outlives each run of the dialog and
// remembers the last full path chosen in it, which it offers again the next time. On Windows it
// is the system's common dialog, elsewhere Qt's own.
class PaneFileDialog {
public:
    enum class Purpose { Open, Save };

    // A file type of the dialog's list: its name, and the patterns of the names it lists.
    struct FileType {
        QString name;
        QStringList patterns;
    };

    PaneFileDialog(const QString &name, Purpose purpose, QWidget *parent);

    // Runs the dialog modally; true when the user confirmed a path.
    bool execute();

    QString fileName() const { return chosenPath; }
    void setFileName(const QString &path) { chosenPath = path; }

private:
    static const QList<FileType> fileTypes;

    bool executeQtDialog();
    void configure(QFileDialog &dialog) const;
#ifdef Q_OS_WIN
    bool executeSystemDialog();
#endif

    QString name;
    Purpose purpose;
    QWidget *parent;
    QString chosenPath;
};
