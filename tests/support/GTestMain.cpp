/*
 * Lets GoogleTest take its flags, then returns runAllTests() as exit code.
 */
#include "tests/support/TestMain.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return quindle::test::runAllTests();
}
