#pragma once

#include <QObject>
#include <QString>

#include <memory>

class ApplicationWindow;

// The program's entry in the taskbar, which shows the program title and not the battle window's
// caption. An X11 taskbar shows the window's icon name; on Windows the button belongs to a window
// of the application's own, titled with the program title, which owns the battle window.
class TaskbarEntry : public QObject {
    Q_OBJECT

public:
    explicit TaskbarEntry(QWidget *window);
    ~TaskbarEntry() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *window;
    QString title;
#ifdef Q_OS_WIN
    std::unique_ptr<ApplicationWindow> applicationWindow;
#endif
};
