#pragma once

#include "ApplicationSetup.h"
#include "CodePage.h"
#include "EditorFixture.h"

#include <QApplication>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>
#include <QTest>

// The base of every test of the editor's windows: after each test function, no box may be left
// open, no queued answer unused and no window left over. A test with a cleanup of its own calls
// this one from it.
class WindowTest : public QObject {
    Q_OBJECT

protected slots:
    void cleanup();
};

// Runs a test of the editor's windows in an application set up as the editor sets itself up, but
// with code page 932 whatever the locale, so that the tests need no generated locale, and with
// the recovery copies of saves written in place kept in a folder of the test's own, not the
// user's.
template <class Test> int runWindowTest(int argc, char **argv) {
    CodePage::setSystem(CodePage("CP932"));
    const QTemporaryDir state;
    qputenv("XDG_STATE_HOME", QFile::encodeName(state.path()));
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
