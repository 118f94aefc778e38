#include "share/SharedItem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

namespace quindle {

namespace {

// The bytes of the regular files under an open folder, links never followed.
std::int64_t folderSize(int folder) {
    DIR* stream = fdopendir(folder);
    if (stream == nullptr) {
        ::close(folder);
        return 0;
    }
    std::int64_t total = 0;
    std::vector<std::string> folders;
    while (dirent* entry = readdir(stream)) {
        std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat info;
        if (fstatat(dirfd(stream), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISREG(info.st_mode)) total += info.st_size;
        if (S_ISDIR(info.st_mode)) folders.emplace_back(name);
    }
    for (const std::string& name : folders) {
        int child = openat(dirfd(stream), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child >= 0) total += folderSize(child);
    }
    closedir(stream);
    return total;
}

} // namespace

std::optional<SharedItem> describeItem(const std::string& path, bool sizeFolder) {
    struct stat info;
    if (path.empty() || path.front() != '/' || lstat(path.c_str(), &info) != 0) return std::nullopt;
    SharedItem item;
    item.path = path;
    while (item.path.size() > 1 && item.path.back() == '/')
        item.path.pop_back();
    item.name = item.path.substr(item.path.rfind('/') + 1);
    if (item.name.empty()) return std::nullopt;
    if (S_ISREG(info.st_mode)) {
        if (access(path.c_str(), R_OK) != 0) return std::nullopt;
        item.size = info.st_size;
        return item;
    }
    if (S_ISDIR(info.st_mode)) {
        if (access(path.c_str(), R_OK | X_OK) != 0) return std::nullopt;
        item.isFolder = true;
        if (sizeFolder) {
            int folder = open(item.path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (folder < 0) return std::nullopt;
            item.size = folderSize(folder);
        }
        return item;
    }
    return std::nullopt;
}

std::string downloadName(const SharedItem& item) {
    return item.isFolder ? item.name + ".zip" : item.name;
}

std::string humanSize(std::int64_t bytes) {
    if (bytes < 1000) return std::to_string(bytes < 0 ? 0 : bytes) + " 字节";
    static constexpr const char* units[] = {"KB", "MB", "GB", "TB", "PB"};
    double value = static_cast<double>(bytes) / 1000;
    std::size_t unit = 0;
    // What would be shown as 1000 of a unit is shown as 1 of the next.
    while (unit + 1 < std::size(units) && value >= 999.5) {
        value /= 1000;
        ++unit;
    }
    char text[32];
    if (value >= 99.95) {
        std::snprintf(text, sizeof text, "%.0f %s", value, units[unit]);
    } else {
        std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
        // "2.0 MB" says no more than "2 MB".
        std::string_view shown = text;
        if (auto dot = shown.find(".0 "); dot != std::string_view::npos) {
            return std::string(shown.substr(0, dot)) + std::string(shown.substr(dot + 2));
        }
    }
    return text;
}

} // namespace quindle
