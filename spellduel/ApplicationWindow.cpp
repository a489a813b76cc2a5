#include "ApplicationWindow.h"

#include <QWidget>

#include <commctrl.h>

namespace {

const wchar_t className[] = L"spellduel application";

ATOM registerClass(HINSTANCE instance, WNDPROC procedure) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    // The program's icon, for the button and the task switcher.
    windowClass.hIcon = LoadIconW(instance, L"MAINICON");
    windowClass.lpszClassName = className;
    return RegisterClassExW(&windowClass);
}

// The window to activate for the application: the window it last activated, or the main window.
// Qt brings forward a box that blocks the window.
HWND lastActive(HWND owner, HWND mainWindow) {
    const HWND popup = GetLastActivePopup(owner);
    return popup == owner ? mainWindow : popup;
}

void setOwner(HWND window, HWND owner) {
    SetWindowLongPtrW(window, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
}

} // namespace

ApplicationWindow::ApplicationWindow(QWidget &mainWidget, const QString &title)
    : mainWindow(reinterpret_cast<HWND>(mainWidget.winId())) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    [[maybe_unused]] static const ATOM registered = registerClass(instance, procedure);
    handle = CreateWindowExW(0, className, reinterpret_cast<const wchar_t *>(title.utf16()),
                             WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, 0, 0,
                             nullptr, nullptr, instance, nullptr);
    SetWindowLongPtrW(handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(mainWindow));
    setOwner(mainWindow, handle);
    SetWindowSubclass(mainWindow, mainWindowProcedure, 0, reinterpret_cast<DWORD_PTR>(handle));
    ShowWindow(handle, SW_SHOWNOACTIVATE);
}

ApplicationWindow::~ApplicationWindow() {
    // Destroying an owner destroys the windows it owns, which are Qt's.
    if (IsWindow(mainWindow)) {
        RemoveWindowSubclass(mainWindow, mainWindowProcedure, 0);
        setOwner(mainWindow, nullptr);
    }
    DestroyWindow(handle);
}

LRESULT CALLBACK ApplicationWindow::procedure(HWND window, UINT message, WPARAM wParam,
                                              LPARAM lParam) {
    const auto mainWindow = reinterpret_cast<HWND>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_ACTIVATE:
        // Not while minimised: the main window is hidden then.
        if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam) && mainWindow)
            SetActiveWindow(lastActive(window, mainWindow));
        return 0;
    case WM_CLOSE:
        PostMessageW(mainWindow, WM_CLOSE, 0, 0);
        return 0;
    case WM_SIZE:
        // Windows hides and shows again the windows an owner owns as it is minimised and
        // restored; wine leaves them be unless asked.
        if (wParam == SIZE_MINIMIZED || wParam == SIZE_RESTORED)
            ShowOwnedPopups(window, wParam == SIZE_RESTORED);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

LRESULT CALLBACK ApplicationWindow::mainWindowProcedure(HWND window, UINT message, WPARAM wParam,
                                                        LPARAM lParam, UINT_PTR, DWORD_PTR owner) {
    const auto application = reinterpret_cast<HWND>(owner);
    // Qt sets the owner of a window it shows from its own, which is none; the window is owned
    // again before it appears.
    if (message == WM_SHOWWINDOW && wParam && GetWindow(window, GW_OWNER) != application)
        setOwner(window, application);
    // Minimised alone, an owned window would shrink to a bar above the taskbar; minimising its
    // owner hides it until the button restores both.
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_MINIMIZE) {
        ShowWindow(application, SW_MINIMIZE);
        return 0;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}
