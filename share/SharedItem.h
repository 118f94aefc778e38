#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quindle {

// One item of a share as it was when the share began.
struct SharedItem {
    std::string path; // absolute
    std::string name; // the last path component
    bool isFolder = false;
    // A file's bytes; for a folder, the bytes of the regular files inside it.
    std::int64_t size = 0;
};

// The item at the path if it is, itself and not through a link, a readable regular file or a
// readable folder. Sizes a folder only when asked, since that walks the whole tree.
std::optional<SharedItem> describeItem(const std::string& path, bool sizeFolder = true);

// The name the phone saves the item under: a folder arrives as a zip archive.
std::string downloadName(const SharedItem& item);

// A byte count as people read it: "0 字节", "512 字节", "1.5 KB", "23.4 MB", "512 MB", "1.2 GB".
std::string humanSize(std::int64_t bytes);

} // namespace quindle
