// Builds a small folder tree from arbitrary names, shares the folder and one file in it, and
// asks for it with a request target: through the route, the item's check and the zip writer.
// Checks the page is UTF-8, the route answers what the target names, and the archive is a
// whole zip, exactly as long as worked out before it began, whose every entry has a UTF-8 name
// of its own, lies inside the folder, and holds exactly what the tree holds; no descriptor is
// left open.
//
// Input layout: byte 0 chooses the target (bit 0: the first segment as the target, otherwise
// the page's own link to the folder). The rest is segments split by NUL; the first names the
// shared folder, every other one starts with a kind byte (low two bits: 0 a file holding its
// own name, 1 a folder entered next, 2 a link whose target is the bytes, 3 back up a level)
// followed by the name.

#include "share/DownloadPage.h"
#include "share/DownloadRoute.h"
#include "share/SharedItem.h"
#include "share/ShareLimits.h"
#include "share/ZipStream.h"
#include "http/RequestHead.h"
#include "net/UniqueFd.h"

#include <archive.h>
#include <archive_entry.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace quindle;

namespace {

constexpr std::string_view authority = "127.0.0.1:8080";
constexpr std::string_view prefix = "/0123456789abcdef0123456789abcdef/";

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "share fuzzer: %s\n", what);
    std::abort();
}

#define CHECK(condition)                                                                                     \
    do {                                                                                                     \
        if (!(condition)) fail(#condition);                                                                  \
    } while (false)

struct Fixture {
    std::string directory;
    Fixture() {
        for (const char* base : {"/dev/shm", "/tmp"}) {
            std::string pattern = std::string(base) + "/quindle-share-fuzz-XXXXXX";
            if (mkdtemp(pattern.data()) != nullptr) {
                directory = pattern;
                break;
            }
        }
        CHECK(!directory.empty());
    }
    ~Fixture() { ::rmdir(directory.c_str()); }
};

Fixture& fixture() {
    static Fixture instance;
    return instance;
}

int lowestFreeDescriptor() {
    int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    CHECK(fd >= 0);
    ::close(fd);
    return fd;
}

// Removes everything below the open folder, whatever the names.
void clear(int folder) {
    int copy = fcntl(folder, F_DUPFD_CLOEXEC, 0);
    CHECK(copy >= 0);
    DIR* stream = fdopendir(copy);
    CHECK(stream != nullptr);
    std::vector<std::string> names;
    while (dirent* entry = readdir(stream)) {
        std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    closedir(stream);
    for (const std::string& name : names) {
        struct stat info;
        CHECK(fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0);
        if (S_ISDIR(info.st_mode)) {
            UniqueFd child(openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            CHECK(child);
            clear(child.get());
        }
        CHECK(unlinkat(folder, name.c_str(), S_ISDIR(info.st_mode) ? AT_REMOVEDIR : 0) == 0);
    }
}

// What the tree holds, by path relative to the shared folder as the disk spells it.
struct Expected {
    std::map<std::string, std::string> files; // path -> bytes
    std::set<std::string> folders;            // with a final '/'
    std::map<std::string, std::string> links; // path -> target
    std::size_t entries = 0;                  // everything the archive must hold
    std::string firstFile;                    // a top-level file to share on its own
};

bool isPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.size() <= 200 &&
           name.find('/') == std::string_view::npos;
}

// Builds the tree inside the open folder from the segments after the first.
Expected build(int top, const std::vector<std::string_view>& segments) {
    Expected expected;
    std::vector<std::pair<UniqueFd, std::string>> stack; // folders entered, with their paths
    auto current = [&] { return stack.empty() ? top : stack.back().first.get(); };
    auto path = [&] { return stack.empty() ? std::string() : stack.back().second; };
    int links = 0;
    for (std::size_t i = 1; i < segments.size(); ++i) {
        std::string_view segment = segments[i];
        if (segment.empty()) continue;
        const unsigned kind = static_cast<unsigned char>(segment[0]) & 3u;
        const std::string name(segment.substr(1));
        if (kind == 3) {
            if (!stack.empty()) stack.pop_back();
            continue;
        }
        if (kind == 2) {
            // The link's own name is plain; its target is the arbitrary part.
            const std::string linkName = "link" + std::to_string(links++);
            if (name.empty() || symlinkat(name.c_str(), current(), linkName.c_str()) != 0) continue;
            if (isUtf8(name)) {
                expected.links[path() + linkName] = name;
                ++expected.entries;
            }
            continue;
        }
        if (!isPlainName(name)) continue;
        if (kind == 0) {
            UniqueFd file(openat(current(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
            if (!file) continue;
            CHECK(::write(file.get(), name.data(), name.size()) == static_cast<ssize_t>(name.size()));
            expected.files[path() + name] = name;
            ++expected.entries;
            if (stack.empty() && expected.firstFile.empty()) expected.firstFile = name;
        } else {
            if (mkdirat(current(), name.c_str(), 0755) != 0) continue;
            UniqueFd child(openat(current(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            CHECK(child);
            expected.folders.insert(path() + name + "/");
            ++expected.entries;
            stack.emplace_back(std::move(child), path() + name + "/");
        }
    }
    return expected;
}

std::string streamAll(ZipStream& stream) {
    std::string zip;
    while (!stream.finished()) {
        std::string piece;
        CHECK(!stream.next(piece));
        CHECK(!piece.empty() || stream.finished());
        zip += piece;
    }
    return zip;
}

// Reads the archive back and checks every entry against the tree.
void checkArchive(const std::string& zip, const Expected& expected) {
    archive* reader = archive_read_new();
    CHECK(reader != nullptr);
    CHECK(archive_read_support_format_zip(reader) == ARCHIVE_OK);
    CHECK(archive_read_set_options(reader, "zip:hdrcharset=UTF-8") >= ARCHIVE_WARN);
    CHECK(archive_read_open_memory(reader, zip.data(), zip.size()) == ARCHIVE_OK);
    std::set<std::string> seen;
    std::size_t files = 0, folders = 0, links = 0;
    archive_entry* entry;
    int status;
    while ((status = archive_read_next_header(reader, &entry)) == ARCHIVE_OK) {
        const char* raw = archive_entry_pathname_utf8(entry);
        CHECK(raw != nullptr);
        const std::string name = raw;
        CHECK(!name.empty() && isUtf8(name));
        CHECK(seen.insert(name).second);
        CHECK(name.front() != '/');
        CHECK(("/" + name + "/").find("/../") == std::string::npos);
        const auto type = archive_entry_filetype(entry);
        // A UTF-8 path without '\\' is stored as it is on the disk; only other names change.
        if (type == AE_IFREG) {
            ++files;
            std::string bytes(static_cast<std::size_t>(archive_entry_size(entry)), '\0');
            CHECK(archive_read_data(reader, bytes.data(), bytes.size()) ==
                  static_cast<ssize_t>(bytes.size()));
            auto known = expected.files.find(name);
            if (known != expected.files.end()) CHECK(known->second == bytes);
        } else if (type == AE_IFDIR) {
            ++folders;
            CHECK(name.back() == '/');
        } else {
            CHECK(type == AE_IFLNK);
            ++links;
            const char* target = archive_entry_symlink_utf8(entry);
            CHECK(target != nullptr);
            auto known = expected.links.find(name);
            if (known != expected.links.end()) CHECK(known->second == target);
        }
    }
    CHECK(status == ARCHIVE_EOF);
    archive_read_free(reader);
    auto keptAsIs = [](const std::string& path) {
        return isUtf8(path) && path.find('\\') == std::string::npos;
    };
    for (const auto& [path, bytes] : expected.files)
        if (keptAsIs(path)) CHECK(seen.count(path) == 1);
    for (const auto& path : expected.folders)
        if (keptAsIs(path)) CHECK(seen.count(path) == 1);
    CHECK(files == expected.files.size());
    CHECK(folders == expected.folders.size());
    CHECK(links == expected.links.size());
    CHECK(seen.size() == expected.entries);
}

void run(std::uint8_t choice, const std::vector<std::string_view>& segments) {
    const std::string topName(segments[0]);
    if (!isPlainName(topName)) return;
    const std::string base = fixture().directory;
    const std::string topPath = base + "/" + topName;
    if (::mkdir(topPath.c_str(), 0755) != 0) return;
    UniqueFd top(::open(topPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    CHECK(top);
    Expected expected = build(top.get(), segments);

    std::vector<SharedItem> items;
    auto folder = describeItem(topPath);
    CHECK(folder && folder->isFolder && isUtf8(folder->name));
    items.push_back(*folder);
    if (!expected.firstFile.empty()) {
        auto file = describeItem(topPath + "/" + expected.firstFile);
        CHECK(file && !file->isFolder && isUtf8(file->name));
        items.push_back(*file);
    }
    const std::string page = downloadPage(items);
    CHECK(isUtf8(page));
    std::vector<std::string> names;
    for (const SharedItem& item : items) {
        names.push_back(downloadName(item));
        CHECK(contentDisposition(names.back()).find_first_of("\r\n") == std::string::npos);
    }

    const std::string target = (choice & 1u) != 0 && segments.size() > 1
                                   ? std::string(prefix) + std::string(segments[1])
                                   : std::string(prefix) + "files/0/" + percentEncode(names[0], "-._~");
    auto head =
        validateHead("GET " + target + " HTTP/1.1\r\nHost: " + std::string(authority), authority, prefix);
    if (auto* request = std::get_if<RequestHead>(&head)) {
        auto route = routeDownload(*request, prefix, names);
        if (auto* chosen = std::get_if<DownloadRoute>(&route);
            chosen && chosen->kind == DownloadRoute::Kind::item) {
            const SharedItem& item = items[chosen->index];
            auto opened = openItem(item);
            CHECK(opened);
            if (item.isFolder) {
                // As the server opens it: the archive must come out exactly as long as promised.
                auto stream = ZipStream::openSized(std::move(*opened), limits::maxSizedZipEntries);
                CHECK(stream);
                CHECK((*stream)->length());
                const std::string zip = streamAll(**stream);
                CHECK(zip.size() == *(*stream)->length());
                checkArchive(zip, expected);
            }
        }
    }
    clear(top.get());
    top.reset();
    CHECK(::rmdir(topPath.c_str()) == 0);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The archive is read back with its UTF-8 names, which the "C" locale could not hold.
    std::setlocale(LC_CTYPE, "C.UTF-8");
    fixture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<std::string_view> segments;
    for (std::size_t at = 0; at <= rest.size();) {
        std::size_t end = rest.find('\0', at);
        if (end == std::string_view::npos) end = rest.size();
        segments.push_back(rest.substr(at, end - at));
        at = end + 1;
    }
    const int before = lowestFreeDescriptor();
    run(data[0], segments);
    CHECK(lowestFreeDescriptor() == before);
    return 0;
}
