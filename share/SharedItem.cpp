#include "share/SharedItem.h"

#include "http/Limits.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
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
    UniqueFd copy(fcntl(folder, F_DUPFD_CLOEXEC, 0));
    DIR* stream = copy ? fdopendir(copy.get()) : nullptr;
    if (stream == nullptr) return !isShortage(errno);
    copy.release();
    std::unique_ptr<DIR, int (*)(DIR*)> closing(stream, closedir);
    // errno tells a failed readdir from the end of the folder.
    for (errno = 0; dirent* entry = readdir(stream); errno = 0) {
        if (stop.stop_requested()) return false;
        std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat info;
        if (fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (isShortage(errno)) return false;
            continue;
        }
        if (S_ISREG(info.st_mode)) total += info.st_size;
        if (S_ISDIR(info.st_mode)) level.folders.emplace_back(name);
    }
    return !isShortage(errno);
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
                    static_cast<std::uint64_t>(info.st_dev) != levels.back().device ||
                    static_cast<std::uint64_t>(info.st_ino) != levels.back().inode)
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
    return rightKind && static_cast<std::uint64_t>(info.st_dev) == item.device &&
           static_cast<std::uint64_t>(info.st_ino) == item.inode;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Windows-1252 from 0x80 to 0x9F; 0 where the byte is unassigned.
constexpr char16_t windows1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

} // namespace

bool isShortage(int number) {
    return number == EMFILE || number == ENFILE || number == ENOMEM;
}

bool isUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        std::size_t length;
        char32_t value;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            value = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            value = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            value = lead & 0x07;
        } else {
            return false;
        }
        if (bytes.size() - i < length) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            value = value << 6 | (next & 0x3F);
        }
        static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (value < smallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

std::string readableName(std::string_view bytes) {
    if (isUtf8(bytes)) return std::string(bytes);
    std::string name;
    name.reserve(bytes.size() * 2);
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        char32_t mapped = byte;
        if (byte >= 0x80 && byte < 0xA0 && windows1252[byte - 0x80] != 0) mapped = windows1252[byte - 0x80];
        appendUtf8(name, mapped);
    }
    return name;
}

std::optional<std::int64_t> folderSize(const std::string& path, std::stop_token stop) {
    UniqueFd folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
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
    const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (item.isFolder ? O_DIRECTORY : 0);
    UniqueFd fd(::open(checked.c_str(), flags));
    if (!fd) return std::error_code(errno, std::generic_category());
    return fd;
}

std::optional<SharedItem> describeItem(const std::string& path, bool sizeFolder) {
    if (path.empty() || path.front() != '/') return std::nullopt;
    SharedItem item;
    item.path = path;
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
        if (access(path.c_str(), R_OK | X_OK) != 0) return std::nullopt;
        item.isFolder = true;
        item.sizeKnown = sizeFolder;
        if (sizeFolder) {
            std::optional<std::int64_t> size = folderSize(item.path);
            item.size = size.value_or(0);
            item.sizeKnown = size.has_value();
        }
        return item;
    }
    return std::nullopt;
}

TextProblem checkText(std::string_view text) {
    // Only blanks would show as an empty box.
    if (text.find_first_not_of(" \t\n\v\f\r") == std::string_view::npos) return TextProblem::empty;
    if (text.size() > limits::maxTextBytes) return TextProblem::tooLong;
    if (!isUtf8(text)) return TextProblem::notUtf8;
    return TextProblem::none;
}

SharedItem textItem(std::string text, std::size_t number) {
    SharedItem item;
    item.isText = true;
    item.size = static_cast<std::int64_t>(text.size());
    item.name = "文字" + std::to_string(number) + ".txt";
    item.text = std::move(text);
    return item;
}

std::string downloadName(const SharedItem& item) {
    return item.isFolder ? item.name + ".zip" : item.name;
}

} // namespace quindle
