/*
 * Runs the tests and makes skips visible: when nothing failed but something was skipped, it prints
 * each skipped test with its reason and returns skippedExitCode instead of 0. The same lines go to
 * the file named by QUINDLE_SKIP_LOG, if it is set and opens.
 */
#include "tests/support/TestMain.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace quindle::test {

namespace {

std::string skipReason(const ::testing::TestResult& result) {
    std::string reason;
    for (int i = 0; i < result.total_part_count(); ++i) {
        const auto& part = result.GetTestPartResult(i);
        if (part.skipped() && part.message() != nullptr) reason += part.message();
    }
    return reason.empty() ? "no reason given" : reason;
}

} // namespace

int runAllTests() {
    int result = RUN_ALL_TESTS();
    const auto& unit = *::testing::UnitTest::GetInstance();
    // A failure keeps its own exit code, and its skips are not listed.
    if (result != 0 || unit.skipped_test_count() == 0) return result;

    auto arguments = ::testing::internal::GetArgvs();
    std::string name = arguments.empty() ? "test" : arguments.front();
    // Keeps the part after the last slash: "build/tests/io" becomes "io".
    if (auto slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
    const char* logPath = std::getenv("QUINDLE_SKIP_LOG");
    // Appends, so test programs run one after another can share a log.
    std::FILE* log = logPath && *logPath ? std::fopen(logPath, "a") : nullptr;
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const auto& suite = *unit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const auto& info = *suite.GetTestInfo(t);
            if (!info.should_run() || !info.result()->Skipped()) continue;
            std::string line = name + ": " + suite.name() + "." + info.name() + ": " + skipReason(*info.result());
            // A reason may span lines; flattening it keeps one line per test.
            for (char& c : line)
                if (c == '\n') c = ' ';
            std::printf("skipped: %s\n", line.c_str());
            if (log) std::fprintf(log, "%s\n", line.c_str());
        }
    }
    if (log) std::fclose(log);
    return skippedExitCode;
}

} // namespace quindle::test
