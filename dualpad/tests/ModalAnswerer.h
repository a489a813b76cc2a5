#pragma once

#include <QFileDialog>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>

// What a modal box or file dialog showed when the answerer found it.
struct SeenModal {
    QString className;
    QString objectName;
    QString caption;
    QRect frame;
    // Message boxes.
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons; // left to right, as the user sees them
    QString defaultButton;
    QString escapeButton;
    QString focusedButton;
    int labelWidth = 0;
    // File dialogs.
    QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
    QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
    QFileDialog::Options options;
    QStringList nameFilters;
    QString selectedNameFilter;
    QString offeredFileName; // the name in the dialog's file name field
    QString offeredDirectory;
    QString defaultSuffix;
};

// Answers the modal boxes and file dialogs a command opens, one queued answer for each, in the
// order they appear, and records what each showed. A short timer polls for the active modal
// widget while the command's own exec() runs. A modal that finds no answer queued is recorded,
// counted as unexpected and dismissed, so that a test fails instead of hanging; answers still
// queued when the answerer goes are recorded too, as a modal the test expected never came. On
// the windows platform the system's own dialogs are found too, and cancelled.
class ModalAnswerer : public QObject {
    Q_OBJECT

public:
    explicit ModalAnswerer(QObject *parent = nullptr);
    ~ModalAnswerer() override;
    // How often it looks for a new modal; a test that opens thousands of them looks often.
    void setPollInterval(int milliseconds) { timer.setInterval(milliseconds); }

    // Message boxes.
    ModalAnswerer &click(const QString &buttonText);
    ModalAnswerer &press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Any modal: as the title-bar close button does.
    ModalAnswerer &closeWindow();
    // File dialogs: types the path into the file name field and accepts it.
    ModalAnswerer &acceptPath(const QString &path);
    // File dialogs: accepts the name the dialog offers, as Return in its name field does.
    ModalAnswerer &acceptOfferedName();
    ModalAnswerer &cancel();
    // From now on cancels, as cancel() does, every modal that finds no answer queued, instead of
    // counting it as unexpected: for a test that runs commands only to see which ones ran.
    ModalAnswerer &cancelAnyOther();
    // Runs a check of the test's own on the modal that the next queued answer is for.
    ModalAnswerer &inspect(std::function<void(QWidget *)> check);

    const QList<SeenModal> &seen() const { return seenModals; }
    QStringList seenTexts() const;
    int pendingAnswers() const { return int(answers.size()); }
    int unexpectedModals() const { return unexpected; }
    // What each modal that found no answer showed, in any answerer since the last call: a test's
    // cleanup takes them, so that no test function ends with one unnoticed.
    static QStringList takeUnexpected();
    // How many answers each answerer gone since the last call left unused, one number for each
    // such answerer: a test's cleanup takes them as it takes the unexpected modals.
    static QStringList takeUnused();

private:
    using Action = std::function<void(QWidget *)>;
    struct Answer {
        Action check;
        Action answer;
    };
    void poll();
    ModalAnswerer &enqueue(Action answer);
    // The path typed first, or none for the name offered.
    ModalAnswerer &enqueueAccept(std::optional<QString> path);

    QTimer timer;
    QList<Answer> answers;
    Action nextCheck;
    QList<SeenModal> seenModals;
    QPointer<QWidget> lastAnswered;
    quintptr lastSystemDialog = 0; // on Windows, the handle of the system dialog cancelled last
    bool cancelsAnyOther = false;
    int unexpected = 0;
};
