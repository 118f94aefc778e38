/*
 * Creates the Qt application first, so it outlives the whole test run.
 */
#include <QCoreApplication>

#include "tests/support/TestMain.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return quindle::test::runAllTests();
}
