#pragma once

namespace quindle::test {

// The exit code CTest reads as "skipped" (SKIP_RETURN_CODE of every GoogleTest executable).
inline constexpr int skippedExitCode = 77;

// Runs every GoogleTest test after InitGoogleTest. When all that ran passed but some were
// skipped, prints each skip with its reason (and appends it to $QUINDLE_SKIP_LOG when set)
// and returns skippedExitCode, so a skip is never counted as a pass.
int runAllTests();

} // namespace quindle::test
