/*
 * Waits for the window's Show event, then hands the program title to the platform: through a
 * separate window object on Windows, as the icon name on X11.
 */
#include "TaskbarEntry.h"

#include "ProgramTitle.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

#ifdef Q_OS_WIN
#include "ApplicationWindow.h"
#else
#include "X11Window.h"
#endif

TaskbarEntry::TaskbarEntry(QWidget *window)
    : QObject(window)
    , window(window)
    , title(programTitle(QCoreApplication::applicationFilePath())) {
    window->installEventFilter(this);
}

// Defined here because unique_ptr needs the complete ApplicationWindow to delete it, and the
// header only declares that type.
TaskbarEntry::~TaskbarEntry() = default;

bool TaskbarEntry::eventFilter(QObject *watched, QEvent *event) {
    // The platform's window exists from the first showing on.
    if (watched == window && event->type() == QEvent::Show) {
        const QString platform = QGuiApplication::platformName();
#ifdef Q_OS_WIN
        // Show comes again whenever the window is shown again, so the first ApplicationWindow is
        // kept.
        if (platform == QLatin1String("windows") && !applicationWindow)
            applicationWindow = std::make_unique<ApplicationWindow>(*window, title);
#else
        if (platform == QLatin1String("xcb"))
            X11Window::setIconName(*window, title);
#endif
    }
    return QObject::eventFilter(watched, event);
}
