#pragma once

#include <QString>

class QFileDialog;
class QWidget;

// One of the editor's open or save dialogs. The object outlives each run of the dialog and
// remembers the last full path chosen in it, which it offers again the next time.
class PaneFileDialog {
public:
    enum class Purpose { Open, Save };

    PaneFileDialog(const QString &name, Purpose purpose, QWidget *parent);

    // Runs the dialog modally; true when the user confirmed a path.
    bool execute();

    QString fileName() const { return chosenPath; }
    void setFileName(const QString &path) { chosenPath = path; }

private:
    void configure(QFileDialog &dialog) const;

    QString name;
    Purpose purpose;
    QWidget *parent;
    QString chosenPath;
};
