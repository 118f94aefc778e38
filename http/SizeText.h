#pragma once

#include <cstdint>
#include <string>

namespace quindle {

// A byte count as people read it: "0 字节", "512 字节", "1.5 KB", "23.4 MB", "512 MB", "1.2 GB".
std::string humanSize(std::int64_t bytes);

} // namespace quindle
