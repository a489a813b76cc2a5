#pragma once

class QApplication;

// What the editor sets up around its window at start, shared by the program and its tests.
namespace ApplicationSetup {
// Takes the system code page from the user's locale. Runs before the application object
// exists, because later Qt versions switch the locale's character type when it is created.
void adoptLocaleCodePage();
// The application title, the Japanese texts of Qt's standard dialogs, and the fonts that
// stand in for the window font where it is not installed.
void prepare(QApplication &application);
} // namespace ApplicationSetup
