#pragma once

#include "Pane.h"
#include "Unit1.h"

#include <QMainWindow>

#include <memory>

// The editor window as a test drives it: shown, active, found by the names of its controls.
class EditorFixture {
public:
    EditorFixture();
    ~EditorFixture();

    QMainWindow &window() const { return *form; }
    Pane *pane(const char *name) const;
    QAction *item(const char *name) const;
    QMenu *menu(const char *name) const;
    // As the user choosing the menu item.
    void choose(const char *itemName) const;

private:
    std::unique_ptr<TForm1> form;
};
