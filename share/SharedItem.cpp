#include "share/SharedItem.h"

#include "files/FileName.h"
#include "files/FolderEntries.h"
#include "files/SameFile.h"
#include "files/Shortage.h"
#include "http/Decoding.h"
#include "http/Limits.h"
#include "http/Translation.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace quindle {

namespace {

// A folder on the way down of folderSize()'s walk: which one it is, and the names of its
// folders not walked yet.
struct SizeLevel {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::vector<std::string> folders;
};

// Adds the sizes of the open folder's regular files to total and lists its folders; false on a
// shortage or a stop. A folder that cannot be listed adds nothing, as the zip leaves it out.
bool sumFiles(int folder, SizeLevel& level, std::int64_t& total, const std::stop_token& stop) {
    FolderEntries entries(folder);
    if (entries.error() != 0) return !isShortage(entries.error());
    for (;;) {
        if (stop.stop_requested()) return false;
        const char* name = entries.next();
        if (name == nullptr) break;
        struct stat info;
        if (fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (isShortage(errno)) return false;
            continue;
        }
        if (S_ISREG(info.st_mode)) total += info.st_size;
        if (S_ISDIR(info.st_mode)) level.folders.emplace_back(name);
    }
    return !isShortage(entries.error());
}

// The walk of folderSize() below an open folder. One folder is open at a time and the way back
// up is "..", checked against the folder recorded, so neither descriptors nor the stack grow
// with the tree's depth.
std::optional<std::int64_t> sumFolder(UniqueFd folder, const std::stop_token& stop) {
    std::int64_t total = 0;
    std::vector<SizeLevel> levels;
    for (;;) {
        struct stat info;
        if (fstat(folder.get(), &info) != 0) return std::nullopt;
        SizeLevel& level = levels.emplace_back();
        level.device = static_cast<std::uint64_t>(info.st_dev);
        level.inode = static_cast<std::uint64_t>(info.st_ino);
        if (!sumFiles(folder.get(), level, total, stop)) return std::nullopt;
        // On to the next folder not walked yet, climbing as far as that takes.
        for (;;) {
            if (levels.back().folders.empty()) {
                levels.pop_back();
                if (levels.empty()) return total;
                UniqueFd parent(openat(folder.get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
                // A folder moved meanwhile: its parent is no longer the one walked, nor the size.
                if (!parent || fstat(parent.get(), &info) != 0 ||
                    !isSameFile(info, levels.back().device, levels.back().inode))
                    return std::nullopt;
                folder = std::move(parent);
                continue;
            }
            const std::string name = std::move(levels.back().folders.back());
            levels.back().folders.pop_back();
            UniqueFd child(
                openat(folder.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!child && isShortage(errno)) return std::nullopt;
            if (!child) continue;
            folder = std::move(child);
            break;
        }
    }
}

bool isItem(const SharedItem& item, const struct stat& info) {
    const bool rightKind = item.isFolder ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode);
    return rightKind && isSameFile(info, item.device, item.inode);
}

} // namespace

std::optional<std::int64_t> folderSize(const std::string& path, std::stop_token stop) {
    UniqueFd folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // Unlike a subfolder, which is merely left out, a top folder that cannot be opened has no size
    // at all.
    if (!folder) return std::nullopt;
    return sumFolder(std::move(folder), stop);
}

Result<UniqueFd> openItem(const SharedItem& item) {
    // A bare handle opens nothing (no FIFO, no device): the item is checked before it is opened.
    UniqueFd handle(::open(item.path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat info;
    if (!handle || fstat(handle.get(), &info) != 0) return std::error_code(errno, std::generic_category());
    if (!isItem(item, info)) return std::make_error_code(std::errc::no_such_file_or_directory);
    // Reopened through the handle, so what is read is exactly what was checked, whatever the
    // path has become meanwhile.
    const std::string checked = "/proc/self/fd/" + std::to_string(handle.get());
    // O_NOFOLLOW must stay out of these flags: the /proc entry is itself a link, and handle has to
    // remain open until it has been followed.
    const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (item.isFolder ? O_DIRECTORY : 0);
    UniqueFd fd(::open(checked.c_str(), flags));
    if (!fd) return std::error_code(errno, std::generic_category());
    return fd;
}

std::optional<SharedItem> describeItem(const std::string& path, bool sizeFolder) {
    if (path.empty() || path.front() != '/') return std::nullopt;
    SharedItem item;
    item.path = path;
    // "/a/b//" becomes "/a/b", while "/" stays as it is and is turned away below for its empty
    // name.
    while (item.path.size() > 1 && item.path.back() == '/')
        item.path.pop_back();
    // Looked at without its final '/', which would follow a link.
    struct stat info;
    if (lstat(item.path.c_str(), &info) != 0) return std::nullopt;
    item.name = readableName(item.path.substr(item.path.rfind('/') + 1));
    if (item.name.empty()) return std::nullopt;
    item.device = static_cast<std::uint64_t>(info.st_dev);
    item.inode = static_cast<std::uint64_t>(info.st_ino);
    if (S_ISREG(info.st_mode)) {
        if (access(path.c_str(), R_OK) != 0) return std::nullopt;
        item.size = info.st_size;
        return item;
    }
    if (S_ISDIR(info.st_mode)) {
        // Listing a folder needs read permission, and reaching its entries needs search
        // permission.
        if (access(path.c_str(), R_OK | X_OK) != 0) return std::nullopt;
        item.isFolder = true;
        // Without a walk, or after a failed one, size stays 0 and sizeKnown is false, so that 0
        // must not be taken for an empty folder.
        item.sizeKnown = sizeFolder;
        if (sizeFolder) {
            std::optional<std::int64_t> size = folderSize(item.path);
            item.size = size.value_or(0);
            item.sizeKnown = size.has_value();
        }
        return item;
    }
    // Links, FIFOs, sockets and devices end up here.
    return std::nullopt;
}

TextProblem checkText(std::string_view text) {
    // Only blanks would show as an empty box.
    if (text.find_first_not_of(" \t\n\v\f\r") == std::string_view::npos) return TextProblem::empty;
    // Tested before isUtf8, so that decoding never runs over more than maxTextBytes.
    if (text.size() > limits::maxTextBytes) return TextProblem::tooLong;
    if (!isUtf8(text)) return TextProblem::notUtf8;
    return TextProblem::none;
}

SharedItem textItem(std::string text, std::size_t number, Language language) {
    SharedItem item;
    item.isText = true;
    item.size = static_cast<std::int64_t>(text.size());
    item.name = formatted(language, QUINDLE_TEXT("DownloadPage", "文字%1.txt"), {std::to_string(number)});
    item.text = std::move(text);
    return item;
}

std::string downloadName(const SharedItem& item) {
    // A folder "a" and a file "a.zip" get the same name; the index in their links keeps them
    // apart.
    return item.isFolder ? item.name + ".zip" : item.name;
}

} // namespace quindle
