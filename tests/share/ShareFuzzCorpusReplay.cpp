// The share fuzzer's committed corpus through its oracle.

#include "tests/support/CorpusReplay.h"

#include <cstddef>
#include <cstdio>

std::size_t shareFuzzerCheckedRuns();

int main(int argc, char** argv) {
    const std::size_t inputs = quindle::test::replayCorpus(argc, argv);
    if (inputs == 0) return 1;
    std::printf("replayed %zu inputs, %zu served and checked\n", inputs, shareFuzzerCheckedRuns());
    // Most inputs build a tree; if none was served, the oracle went unchecked.
    return shareFuzzerCheckedRuns() > 0 ? 0 : 1;
}
