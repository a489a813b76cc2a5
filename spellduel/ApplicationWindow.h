#pragma once

#include <QString>

#include <windows.h>

class QWidget;

// Windows only: the application's own window, titled with the program title, which owns the main
// window. It has no size, so it never shows, but it holds the program's taskbar button and its
// text; an owned window has no button of its own. Clicking the button brings the main window
// (or the box open over it) forward, minimises or restores both, and its Close closes the main
// window.
class ApplicationWindow {
public:
    ApplicationWindow(QWidget &mainWidget, const QString &title);
    ~ApplicationWindow();
    ApplicationWindow(const ApplicationWindow &) = delete;
    ApplicationWindow &operator=(const ApplicationWindow &) = delete;

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK mainWindowProcedure(HWND window, UINT message, WPARAM wParam,
                                                LPARAM lParam, UINT_PTR, DWORD_PTR owner);

    HWND mainWindow;
    HWND handle;
};
