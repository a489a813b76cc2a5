#pragma once

#include "ApplicationSetup.h"
#include "CodePage.h"
#include "EditorFixture.h"

#include <QApplication>
#include <QObject>
#include <QTest>

// The base of every test of the editor's windows: after each test function, no box may be left
// open, no queued answer unused and no window left over. A test with a cleanup of its own calls this one from it.
class WindowTest : public QObject {
    Q_OBJECT

protected slots:
    void cleanup();
};

// Runs a test of the editor's windows in an application set up as the editor sets itself up, but
// with code page 932 whatever the locale, so that the tests need no generated locale.
template <class Test> int runWindowTest(int argc, char **argv) {
    CodePage::setSystem(CodePage("CP932"));
    QApplication application(argc, argv);
    ApplicationSetup::prepare(application);
    Test test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#define DUALPAD_TEST_MAIN(TestClass)                                                               \
    int main(int argc, char **argv) {                                                              \
        return runWindowTest<TestClass>(argc, argv);                                               \
    }
