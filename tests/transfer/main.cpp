#include <QGuiApplication>

#include "tests/support/TestMain.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // The model asks the application for its focused window, so a GUI application is needed, but no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return quindle::test::runAllTests();
}
