#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quindle {

// A byte count as people read it: "512 " + bytesWord below a thousand, else "1.5 KB", "23.4 MB",
// "512 MB", "1.2 GB". The word for plain bytes is a text of whoever shows it.
std::string humanSize(std::int64_t bytes, std::string_view bytesWord);

} // namespace quindle
