#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include "AppTestSupport.h"
#include "tests/support/TestMain.h"

#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(QuindlePlugin)

int main(int argc, char** argv) {
    // Nothing answers for notifications but the daemon a test starts, so a test can also take it away.
    quindle::test::PrivateSessionBus bus(quindle::test::PrivateSessionBus::Activation::none);
    // The switch the tests turn is kept in a settings folder of their own.
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return quindle::test::runAllTests();
}
