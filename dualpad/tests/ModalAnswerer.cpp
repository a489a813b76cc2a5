/*
 * Answers modal dialogs that would otherwise block a test: the test queues answers, then triggers
 * whatever opens the dialog. A timer keeps firing inside the dialog's own event loop, and its
 * handler records what the active modal shows and hands it the next queued answer. One answer goes
 * to one modal, in queue order; a modal that finds the queue empty is dismissed and, unless
 * cancelling was asked for, reported as unexpected. Those reports and the leftover answers gather
 * in process-wide lists, which outlive the answerer that filled them.
 */
#include "ModalAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <utility>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

QString textOf(const QAbstractButton *button) {
    return button ? button->text() : QString();
}

// Positions are mapped into the box because a button's own x is relative to its direct parent. The
// result is the order on screen, whatever order buttons() gives.
QList<QAbstractButton *> buttonsLeftToRight(QMessageBox *box) {
    QList<QAbstractButton *> buttons = box->buttons();
    std::sort(buttons.begin(), buttons.end(), [box](QAbstractButton *left, QAbstractButton *right) {
        return left->mapTo(box, QPoint()).x() < right->mapTo(box, QPoint()).x();
    });
    return buttons;
}

// Takes a copy of everything before the modal is answered, since the answer may close it. Fields
// that do not apply to the kind of modal keep their defaults.
SeenModal describe(QWidget *modal) {
    SeenModal seen;
    seen.className = QString::fromLatin1(modal->metaObject()->className());
    seen.objectName = modal->objectName();
    seen.caption = modal->windowTitle();
    seen.frame = modal->frameGeometry();
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
        seen.text = box->text();
        seen.icon = box->icon();
        for (QAbstractButton *button : buttonsLeftToRight(box))
            seen.buttons << button->text();
        seen.defaultButton = textOf(box->defaultButton());
        seen.escapeButton = textOf(box->escapeButton());
        // The focus may be on something other than a button, or nowhere; the cast then gives null
        // and the text stays empty.
        seen.focusedButton = textOf(qobject_cast<QAbstractButton *>(box->focusWidget()));
        if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
            seen.labelWidth = label->width();
    } else if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
        seen.acceptMode = dialog->acceptMode();
        seen.fileMode = dialog->fileMode();
        seen.options = dialog->options();
        seen.nameFilters = dialog->nameFilters();
        seen.selectedNameFilter = dialog->selectedNameFilter();
        seen.defaultSuffix = dialog->defaultSuffix();
        seen.offeredDirectory = dialog->directory().absolutePath();
        if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            seen.offeredFileName = edit->text();
    }
    return seen;
}

QStringList &unexpectedInAnyAnswerer() {
    static QStringList unexpected;
    return unexpected;
}

QStringList &unusedInAnyAnswerer() {
    static QStringList unused;
    return unused;
}

// done() ends a dialog as rejected without sending a close event, while other widgets get close(),
// which they may ignore.
void dismiss(QWidget *modal) {
    if (auto *dialog = qobject_cast<QDialog *>(modal))
        dialog->done(QDialog::Rejected);
    else
        modal->close();
}

#ifdef Q_OS_WIN
// Returning FALSE stops the enumeration at the first match. A class name longer than 15 characters
// is cut to fit, which cannot make it equal to the six characters compared here.
BOOL CALLBACK findSystemDialog(HWND window, LPARAM found) {
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    if (!IsWindowVisible(window) || wcscmp(className, L"#32770") != 0)
        return TRUE;
    *reinterpret_cast<HWND *>(found) = window;
    return FALSE;
}

// A dialog of the system's own (a file dialog on the windows platform) open in this thread,
// which no Qt widget stands for.
HWND systemDialogOfThisThread() {
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), findSystemDialog, LPARAM(&found));
    return found;
}

QString captionOf(HWND window) {
    wchar_t caption[256] = {};
    GetWindowTextW(window, caption, 256);
    return QString::fromWCharArray(caption);
}
#endif

} // namespace

ModalAnswerer::ModalAnswerer(QObject *parent)
    : QObject(parent) {
    timer.setInterval(10);
    connect(&timer, &QTimer::timeout, this, &ModalAnswerer::poll);
    timer.start();
}

// Records only how many answers were left: two unused ones add the entry "2".
ModalAnswerer::~ModalAnswerer() {
    if (!answers.isEmpty())
        unusedInAnyAnswerer() << QString::number(answers.size());
}

// The text must match exactly, including any & that marks a shortcut. If several buttons share it,
// the last one in buttons() is clicked.
ModalAnswerer &ModalAnswerer::click(const QString &buttonText) {
    return enqueue([buttonText](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QAbstractButton *button = nullptr;
        for (QAbstractButton *candidate : box ? box->buttons() : QList<QAbstractButton *>())
            if (candidate->text() == buttonText)
                button = candidate;
        if (!button) {
            qWarning("no button %s", qPrintable(buttonText));
            dismiss(modal);
            return;
        }
        QTest::mouseClick(button, Qt::LeftButton);
    });
}

ModalAnswerer &ModalAnswerer::press(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    return enqueue([key, modifiers](QWidget *modal) {
        QWidget *target = modal->focusWidget() ? modal->focusWidget() : modal;
        QTest::keyClick(target, key, modifiers);
    });
}

ModalAnswerer &ModalAnswerer::closeWindow() {
    return enqueue([](QWidget *modal) { modal->close(); });
}

ModalAnswerer &ModalAnswerer::acceptPath(const QString &path) {
    return enqueueAccept(path);
}

ModalAnswerer &ModalAnswerer::acceptOfferedName() {
    return enqueueAccept(std::nullopt);
}

// Without a path the name already in the field is accepted; an empty path, by contrast, clears the
// field. The waits below run the event loop, so poll() is entered again meanwhile and relies on
// lastAnswered to leave this dialog alone.
ModalAnswerer &ModalAnswerer::enqueueAccept(std::optional<QString> path) {
    return enqueue([path](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        auto *edit =
            dialog ? dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr;
        if (!edit) {
            qWarning("not a file dialog: %s", modal->metaObject()->className());
            dismiss(modal);
            return;
        }
        // The dialog takes a typed name over the file it offers only while the name field has
        // the focus, as it has for a user once the dialog has settled.
        if (!QTest::qWaitFor([edit] { return edit->hasFocus(); }, 2000)) {
            edit->setFocus();
            // Typing goes on either way; a name the dialog did not take fails the test later.
            (void)QTest::qWaitFor([edit] { return edit->hasFocus(); }, 2000);
        }
        if (path)
            edit->setText(*path);
        // The key is handled before this call returns, so the visibility check below sees the
        // outcome. If the dialog asks to confirm overwriting, that box opens inside this call and
        // takes the next queued answer.
        QTest::keyClick(edit, Qt::Key_Return);
        // A dialog that refused the name (a folder, say) is still open: give up on it.
        if (dialog->isVisible())
            dialog->reject();
    });
}

ModalAnswerer &ModalAnswerer::cancel() {
    return enqueue([](QWidget *modal) { dismiss(modal); });
}

ModalAnswerer &ModalAnswerer::cancelAnyOther() {
    cancelsAnyOther = true;
    return *this;
}

// The check belongs to the next answer queued, so inspect() comes before click() or its like. A
// second inspect() before that replaces the first.
ModalAnswerer &ModalAnswerer::inspect(std::function<void(QWidget *)> check) {
    nextCheck = std::move(check);
    return *this;
}

QStringList ModalAnswerer::takeUnexpected() {
    return std::exchange(unexpectedInAnyAnswerer(), {});
}

QStringList ModalAnswerer::takeUnused() {
    return std::exchange(unusedInAnyAnswerer(), {});
}

// A modal without text, such as a file dialog, is listed by its object name.
QStringList ModalAnswerer::seenTexts() const {
    QStringList texts;
    for (const SeenModal &modal : seenModals)
        texts << (modal.text.isEmpty() ? modal.objectName : modal.text);
    return texts;
}

// Taking the check with exchange leaves none behind, so it runs for this answer alone.
ModalAnswerer &ModalAnswerer::enqueue(Action answer) {
    answers.append({std::exchange(nextCheck, nullptr), std::move(answer)});
    return *this;
}

void ModalAnswerer::poll() {
#ifdef Q_OS_WIN
    // The answers are for Qt's widgets: a system dialog is cancelled, as one that finds no
    // answer queued.
    if (const HWND dialog = systemDialogOfThisThread()) {
        // The cancel message is only posted, so the same dialog can still be open at the next
        // tick; the remembered handle keeps it from being recorded and cancelled twice.
        if (quintptr(dialog) == lastSystemDialog)
            return;
        lastSystemDialog = quintptr(dialog);
        SeenModal seen;
        seen.className = QStringLiteral("#32770");
        seen.caption = captionOf(dialog);
        seenModals.append(seen);
        if (!cancelsAnyOther) {
            ++unexpected;
            unexpectedInAnyAnswerer()
                << QStringLiteral("system dialog \"") + seen.caption + QStringLiteral("\"");
        }
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        return;
    }
#endif
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || (modal == lastAnswered && modal->isVisible()))
        return;
    // Must be set before the answer runs: an answer can spin the event loop, and a nested tick
    // would otherwise spend another answer on the same modal.
    lastAnswered = modal;
    seenModals.append(describe(modal));
    if (answers.isEmpty() && cancelsAnyOther) {
        dismiss(modal);
        return;
    }
    if (answers.isEmpty()) {
        ++unexpected;
        const SeenModal &seen = seenModals.constLast();
        unexpectedInAnyAnswerer() << seen.className + QStringLiteral(" \"") + seen.caption +
                                         QStringLiteral("\" ") + seen.text;
        dismiss(modal);
        return;
    }
    // Taken off the queue before it runs, so that a modal opened by this answer gets the one after
    // it. The check goes first, while the modal is still open.
    const Answer next = answers.takeFirst();
    if (next.check)
        next.check(modal);
    next.answer(modal);
}
