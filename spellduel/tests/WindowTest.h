#pragma once

#include "ApplicationSetup.h"
#include "FormFixture.h"

#include <QApplication>
#include <QObject>
#include <QTest>

// The base of every test of the battle window: after each test function, no box may be left
// open and no window left over.
class WindowTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
};

// SPELLDUEL_STAND_IN_FACE, when set, names the one face that stands in for the window's own, so
// that a test program can run under each face the package allows. Called before the first
// window exists: Qt keeps the face it found for a font.
void useStandInFaceFromEnvironment();

// Runs a test of the battle window in an application set up as the program sets up its own,
// under the stand-in face the environment may name.
template <class Test> int runWindowTest(int argc, char **argv) {
    QApplication application(argc, argv);
    ApplicationSetup::prepare(application);
    useStandInFaceFromEnvironment();
    Test test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#define SPELLDUEL_TEST_MAIN(TestClass)                                                             \
    int main(int argc, char **argv) {                                                              \
        return runWindowTest<TestClass>(argc, argv);                                               \
    }
