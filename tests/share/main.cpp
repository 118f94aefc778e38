#include <QApplication>
#include <QtQml/qqmlextensionplugin.h>

#include "tests/support/TestMain.h"

#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(QuindlePlugin)

int main(int argc, char** argv) {
    // The share window is loaded for real, on a screen that exists only in memory.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", QUINDLE_OFFSCREEN);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return quindle::test::runAllTests();
}
