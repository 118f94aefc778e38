// Builds a small folder tree from arbitrary names, shares the folder and one file in it, and
// asks for them with the page's own links and with a request target: through the route, the
// item's check and the zip writer. Checks the page is UTF-8, each of its links routes to its
// own item, the file's bytes are the file's, and the archive is a whole zip, exactly as long as
// worked out before it began, whose every entry has a name of its own, UTF-8 and inside the
// folder, and which holds every file of the tree once with its bytes and each link with its exact
// target (a link whose target the writer would change may be left out); no descriptor
// is left open.
//
// Input layout: byte 0 chooses the target (bit 0: the first segment as the target, otherwise
// the page's own link to the folder). The rest is segments split by NUL; the first names the
// shared folder, every other one starts with a kind byte (low two bits: 0 a file holding its
// own name, 1 a folder entered next, 2 a link whose target is the bytes, 3 back up a level)
// followed by the name.

#include "files/FolderEntries.h"
#include "http/Decoding.h"
#include "http/RequestHead.h"
#include "net/UniqueFd.h"
#include "share/DownloadPage.h"
#include "share/DownloadRoute.h"
#include "share/ShareLimits.h"
#include "share/SharedItem.h"
#include "share/ZipStream.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace quindle;

namespace {

constexpr std::string_view authority = "127.0.0.1:8080";
constexpr std::string_view prefix = "/0123456789abcdef0123456789abcdef/";

// Runs whose page links were all routed and whose items were all served and checked.
std::size_t checkedRuns = 0;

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
    FolderEntries entries(folder);
    CHECK(entries.error() == 0);
    std::vector<std::string> names;
    while (const char* name = entries.next())
        names.emplace_back(name);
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
    std::size_t optionalLinks = 0;            // links the writer may have to leave out
    std::string firstFile;                    // a top-level file to share on its own
};

bool isAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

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
            // A target the writer would compose is left out; without composing it here, any
            // target but ASCII may be.
            if (isUtf8(name)) {
                expected.links[path() + linkName] = name;
                ++(isAscii(name) ? expected.entries : expected.optionalLinks);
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

// Reads the archive back and checks every entry against the tree. A path stored as the disk
// spells it must be found there; any other (not UTF-8, a '\\', or composed by the writer) is
// known by its bytes, since every file holds its own name and every link its target, so the
// archive must hold each file and link of the tree exactly once, under a name of its own.
void checkArchive(const std::string& zip, const Expected& expected) {
    archive* reader = archive_read_new();
    CHECK(reader != nullptr);
    CHECK(archive_read_support_format_zip(reader) == ARCHIVE_OK);
    CHECK(archive_read_set_options(reader, "zip:hdrcharset=UTF-8") >= ARCHIVE_WARN);
    CHECK(archive_read_open_memory(reader, zip.data(), zip.size()) == ARCHIVE_OK);
    std::set<std::string> seen;
    std::multiset<std::string> fileBytes, linkTargets;
    std::size_t folders = 0;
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
            std::string bytes(static_cast<std::size_t>(archive_entry_size(entry)), '\0');
            CHECK(archive_read_data(reader, bytes.data(), bytes.size()) ==
                  static_cast<ssize_t>(bytes.size()));
            auto known = expected.files.find(name);
            if (known != expected.files.end()) CHECK(known->second == bytes);
            fileBytes.insert(std::move(bytes));
        } else if (type == AE_IFDIR) {
            ++folders;
            CHECK(name.back() == '/');
        } else {
            CHECK(type == AE_IFLNK);
            const char* target = archive_entry_symlink_utf8(entry);
            CHECK(target != nullptr);
            auto known = expected.links.find(name);
            if (known != expected.links.end()) CHECK(known->second == target);
            linkTargets.insert(target);
        }
    }
    CHECK(status == ARCHIVE_EOF);
    archive_read_free(reader);
    // ASCII is the one spelling no conversion of the writer touches.
    auto keptAsIs = [](const std::string& path) {
        return path.find('\\') == std::string::npos && isAscii(path);
    };
    std::multiset<std::string> expectedBytes, expectedTargets, asciiTargets;
    for (const auto& [path, bytes] : expected.files) {
        if (keptAsIs(path)) CHECK(seen.count(path) == 1);
        expectedBytes.insert(bytes);
    }
    for (const auto& path : expected.folders)
        if (keptAsIs(path)) CHECK(seen.count(path) == 1);
    for (const auto& [path, target] : expected.links) {
        expectedTargets.insert(target);
        if (isAscii(target)) asciiTargets.insert(target);
    }
    CHECK(fileBytes == expectedBytes);
    CHECK(std::includes(expectedTargets.begin(), expectedTargets.end(), linkTargets.begin(),
                        linkTargets.end()));
    CHECK(std::includes(linkTargets.begin(), linkTargets.end(), asciiTargets.begin(), asciiTargets.end()));
    CHECK(folders == expected.folders.size());
    CHECK(seen.size() >= expected.entries && seen.size() <= expected.entries + expected.optionalLinks);
}

// The item the target routes to, if it names one.
std::optional<std::size_t> routedItem(const std::string& target, const std::vector<std::string>& names) {
    auto head =
        validateHead("GET " + target + " HTTP/1.1\r\nHost: " + std::string(authority), authority, prefix);
    auto* request = std::get_if<RequestHead>(&head);
    if (request == nullptr) return std::nullopt;
    auto route = routeDownload(*request, prefix, names);
    auto* chosen = std::get_if<DownloadRoute>(&route);
    if (chosen == nullptr || chosen->kind != DownloadRoute::Kind::item) return std::nullopt;
    CHECK(chosen->index < names.size());
    return chosen->index;
}

// The page's links to its items, in page order: those of its list, after the head's icon.
std::vector<std::string> pageLinks(const std::string& page) {
    std::vector<std::string> links;
    const std::string opening = "href=\"";
    for (std::size_t at = page.find(opening, page.find("<ul")); at != std::string::npos;
         at = page.find(opening, at)) {
        at += opening.size();
        const std::size_t end = page.find('"', at);
        CHECK(end != std::string::npos);
        links.push_back(page.substr(at, end - at));
    }
    return links;
}

// Serves the item as the server does and checks what comes out against the tree.
void serve(const SharedItem& item, const Expected& expected) {
    auto opened = openItem(item);
    CHECK(opened);
    if (!item.isFolder) {
        std::string bytes;
        char buffer[4096];
        ssize_t count;
        while ((count = ::read(opened->get(), buffer, sizeof buffer)) > 0)
            bytes.append(buffer, static_cast<std::size_t>(count));
        CHECK(count == 0);
        CHECK(bytes == expected.files.at(expected.firstFile));
        return;
    }
    // As the server opens it: the archive must come out exactly as long as promised.
    auto stream = ZipStream::openSized(std::move(*opened), limits::maxSizedZipEntries);
    CHECK(stream);
    CHECK((*stream)->length());
    const std::string zip = streamAll(**stream);
    CHECK(zip.size() == *(*stream)->length());
    checkArchive(zip, expected);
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

    // Every link of the page leads to its own item, and each item is served once.
    const std::vector<std::string> links = pageLinks(page);
    CHECK(links.size() == items.size());
    // The page in every language links the same items.
    for (Language language : {Language::traditionalChinese, Language::english})
        CHECK(pageLinks(downloadPage(items, language)) == links);
    for (std::size_t i = 0; i < links.size(); ++i) {
        CHECK(routedItem(std::string(prefix) + links[i], names) == i);
        serve(items[i], expected);
    }
    // Any other target routes to an item or to nothing; an item it names is the one served.
    if ((choice & 1u) != 0 && segments.size() > 1) {
        if (auto index = routedItem(std::string(prefix) + std::string(segments[1]), names)) {
            const std::string target(segments[1]);
            CHECK(target.rfind("files/" + std::to_string(*index) + "/", 0) == 0);
        }
    }
    ++checkedRuns;
    clear(top.get());
    top.reset();
    CHECK(::rmdir(topPath.c_str()) == 0);
}

} // namespace

std::size_t shareFuzzerCheckedRuns() {
    return checkedRuns;
}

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
