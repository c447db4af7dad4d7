// One QApplication for the run, and the compound-document services' private folder.
#include <gtest/gtest.h>

#include <QApplication>

#include "framework/startupservices.h"

// Runs the tests between the start and the stop of the services, so the private folder is there
// for all of them and removed before the exit code is returned.
int main(int argc, char** argv) {
    // Set before QApplication is built, which reads it; a platform chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (!fw::startCompoundDocumentServices()) {
        fprintf(stderr, "objects_tests: cannot make the private object folder\n");
        return 1;
    }
    const int result = RUN_ALL_TESTS();
    fw::stopCompoundDocumentServices();
    return result;
}
