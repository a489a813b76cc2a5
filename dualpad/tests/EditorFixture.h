#pragma once

#include "ApplicationSetup.h"
#include "CodePage.h"
#include "Pane.h"
#include "Unit1.h"

#include <QApplication>
#include <QTest>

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

// A test program set up as the editor sets itself up, but with code page 932 whatever the
// locale, so that the tests need no generated locale.
#define DUALPAD_TEST_MAIN(TestClass)                                                               \
    int main(int argc, char **argv) {                                                              \
        CodePage::setSystem(CodePage("CP932"));                                                    \
        QApplication application(argc, argv);                                                      \
        ApplicationSetup::prepare(application);                                                    \
        TestClass test;                                                                            \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
