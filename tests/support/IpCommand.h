#pragma once

#include <string>
#include <vector>

namespace quindle::test {

// Runs ip(8) from iproute2 with the arguments; true when it exits 0. Quiet where
// failure is expected. For tests inside a network namespace of their own.
bool ip(std::vector<std::string> arguments, bool quiet = false);

} // namespace quindle::test
