#include "net/UniqueFd.h"
#include "share/ShareLimits.h"
#include "share/SharedItem.h"
#include "share/ZipLayout.h"
#include "share/ZipStream.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>

namespace fs = std::filesystem;
using quindle::ZipStream;

namespace {

class Scratch {
public:
    Scratch() {
        char pattern[] = "/tmp/quindle-zip-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~Scratch() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path path;
};

std::string randomBytes(std::size_t count, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(count, '\0');
    for (char& c : bytes)
        c = static_cast<char>(generator());
    return bytes;
}

void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Every entry under root by relative path: "dir", "link -> target" or the file's size and hash.
std::map<std::string, std::string> describeTree(const fs::path& root) {
    std::map<std::string, std::string> tree;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string relative = it->path().lexically_relative(root).string();
        if (it->is_symlink()) {
            tree[relative] = "link -> " + fs::read_symlink(it->path()).string();
        } else if (it->is_directory()) {
            tree[relative] = "dir";
        } else {
            const std::string bytes = readFile(it->path());
            tree[relative] = "file of " + std::to_string(bytes.size()) + " bytes, hash " +
                             std::to_string(std::hash<std::string>{}(bytes));
        }
    }
    return tree;
}

struct Streamed {
    std::string bytes;
    std::size_t largestPiece = 0;
    std::error_code error;
};

Streamed streamAll(ZipStream& stream) {
    Streamed result;
    while (!stream.finished()) {
        std::string piece;
        result.error = stream.next(piece);
        if (result.error) break;
        EXPECT_TRUE(!piece.empty() || stream.finished());
        result.largestPiece = std::max(result.largestPiece, piece.size());
        result.bytes += piece;
    }
    return result;
}

std::uint64_t little(const std::string& bytes, std::size_t at, int width) {
    std::uint64_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The names of the central directory, in archive order.
std::vector<std::string> centralNames(const std::string& zip) {
    std::vector<std::string> names;
    const std::string signature("PK\x01\x02", 4);
    for (std::size_t at = zip.find(signature); at != std::string::npos && at + 46 <= zip.size();
         at = zip.find(signature, at + 1)) {
        const auto length = static_cast<std::size_t>(little(zip, at + 28, 2));
        names.push_back(zip.substr(at + 46, length));
        at += 45 + length;
    }
    return names;
}

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Lowers the soft limit of descriptors for its lifetime; the process must have no other thread
// opening files meanwhile.
class DescriptorLimit {
public:
    explicit DescriptorLimit(rlim_t soft) {
        getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit lowered = saved_;
        lowered.rlim_cur = soft;
        setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~DescriptorLimit() { setrlimit(RLIMIT_NOFILE, &saved_); }
    DescriptorLimit(const DescriptorLimit&) = delete;
    DescriptorLimit& operator=(const DescriptorLimit&) = delete;

private:
    rlimit saved_{};
};

// A chain of nested folders, each made relative to the one above, since the whole path may be
// far longer than the system takes at once; fn is called in the deepest one.
template <typename Fn> void nest(const fs::path& top, const std::string& name, int depth, Fn fn) {
    int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    for (int i = 0; i < depth; ++i) {
        ASSERT_EQ(mkdirat(fd, name.c_str(), 0755), 0) << i;
        int child = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        ASSERT_GE(child, 0) << i;
        fd = child;
        fn(fd, i + 1);
    }
    ::close(fd);
}

void writeAt(int folder, const char* name, const std::string& bytes) {
    int fd = openat(folder, name, O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0) << name;
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    ::close(fd);
}

} // namespace

TEST(ZipStream, UnpacksToTheSameTreeWithLinksKeptAndNothingFromOutside) {
    Scratch scratch;
    const fs::path folder = scratch.path / "资料";
    writeFile(folder / "a.txt", randomBytes(200000, 1));
    writeFile(folder / "空.txt", "");
    writeFile(folder / "子目录" / "deeper" / "b.bin", randomBytes(1000000, 2));
    fs::create_directories(folder / "emptydir");
    writeFile(scratch.path / "outside.txt", "secret outside the folder");
    fs::create_symlink("a.txt", folder / "link-in");
    fs::create_symlink("../outside.txt", folder / "link-out");
    fs::create_symlink("子目录", folder / "linkdir");
    fs::create_symlink(scratch.path, folder / "子目录" / "loop");

    auto opened = ZipStream::open(folder.string());
    ASSERT_TRUE(opened) << opened.error().message();
    auto& stream = *opened;
    Streamed zip = streamAll(*stream);
    ASSERT_FALSE(zip.error) << zip.error.message();
    // Bounded pieces: one read of a file at most, plus a header or two.
    EXPECT_LE(zip.largestPiece, quindle::limits::sendPieceSize + 4096);

    writeFile(scratch.path / "out.zip", zip.bytes);
    const fs::path unpacked = scratch.path / "unpacked";
    fs::create_directories(unpacked);
    const std::string command =
        "unzip -qq '" + (scratch.path / "out.zip").string() + "' -d '" + unpacked.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    auto expected = describeTree(folder);
    EXPECT_EQ(expected.size(), 10u);
    EXPECT_EQ(describeTree(unpacked), expected);
    const std::string listing = "unzip -Z1 '" + (scratch.path / "out.zip").string() + "' > '" +
                                (scratch.path / "names").string() + "'";
    ASSERT_EQ(std::system(listing.c_str()), 0);
    EXPECT_EQ(readFile(scratch.path / "names").find("outside"), std::string::npos);
}

TEST(ZipStream, RefusesALinkAsTheFolder) {
    Scratch scratch;
    fs::create_directories(scratch.path / "real");
    fs::create_symlink("real", scratch.path / "link");
    auto link = ZipStream::open((scratch.path / "link").string());
    EXPECT_FALSE(link);
    EXPECT_TRUE(link.error());
    auto missing = ZipStream::open((scratch.path / "missing").string());
    EXPECT_FALSE(missing);
    EXPECT_TRUE(missing.error());
}

TEST(ZipStream, FailsWhenAFileShrinksWhileItIsRead) {
    Scratch scratch;
    writeFile(scratch.path / "f" / "big.bin", randomBytes(1000000, 3));
    auto opened = ZipStream::open((scratch.path / "f").string());
    ASSERT_TRUE(opened) << opened.error().message();
    auto& stream = *opened;
    std::string piece;
    ASSERT_FALSE(stream->next(piece));
    fs::resize_file(scratch.path / "f" / "big.bin", 100000);
    Streamed rest = streamAll(*stream);
    EXPECT_EQ(rest.error, std::make_error_code(std::errc::io_error));
    EXPECT_FALSE(stream->finished());
}

// A file past 4 GiB, and an entry placed after it, need the Zip64 fields: sizes and offsets that
// do not fit 32 bits are in the Zip64 extra field, and the archive ends with the Zip64 records.
// The length worked out before the archive began counts them all.
TEST(ZipStream, LargeFilesInZip64Form) {
    Scratch scratch;
    const std::uint64_t huge = (std::uint64_t{1} << 32) + 10;
    fs::create_directories(scratch.path / "f");
    { std::ofstream(scratch.path / "f" / "huge.bin"); }
    fs::resize_file(scratch.path / "f" / "huge.bin", huge);
    writeFile(scratch.path / "f" / "z.txt", "after");

    auto opened = ZipStream::openSized(
        quindle::UniqueFd(::open((scratch.path / "f").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
        quindle::limits::maxSizedZipEntries);
    ASSERT_TRUE(opened) << opened.error().message();
    auto& stream = *opened;
    ASSERT_TRUE(stream->length());
    std::uint64_t total = 0;
    std::string tail;
    while (!stream->finished()) {
        std::string piece;
        ASSERT_FALSE(stream->next(piece));
        total += piece.size();
        tail += piece;
        if (tail.size() > 1 << 20) tail.erase(0, tail.size() - (1 << 16));
    }
    ASSERT_GT(total, huge);
    EXPECT_EQ(total, *stream->length());
    const std::uint64_t tailStart = total - tail.size();

    // End of central directory, then the Zip64 record it points back to.
    const std::size_t end = tail.rfind(std::string("PK\x05\x06", 4));
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(little(tail, end + 16, 4), 0xFFFFFFFFu);
    const std::size_t locator = tail.rfind(std::string("PK\x06\x07", 4), end);
    ASSERT_NE(locator, std::string::npos);
    const std::uint64_t recordAt = little(tail, locator + 8, 8);
    ASSERT_GE(recordAt, tailStart);
    const std::size_t record = static_cast<std::size_t>(recordAt - tailStart);
    ASSERT_EQ(tail.substr(record, 4), std::string("PK\x06\x06", 4));
    const std::uint64_t entries = little(tail, record + 32, 8);
    const std::uint64_t directorySize = little(tail, record + 40, 8);
    const std::uint64_t directoryAt = little(tail, record + 48, 8);
    EXPECT_EQ(entries, 2u);
    EXPECT_EQ(directoryAt + directorySize, recordAt);

    std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> found; // name -> size, offset
    std::size_t at = static_cast<std::size_t>(directoryAt - tailStart);
    for (std::uint64_t i = 0; i < entries; ++i) {
        ASSERT_EQ(tail.substr(at, 4), std::string("PK\x01\x02", 4));
        const std::uint64_t compressed = little(tail, at + 20, 4);
        std::uint64_t size = little(tail, at + 24, 4);
        std::uint64_t offset = little(tail, at + 42, 4);
        const std::size_t nameLength = little(tail, at + 28, 2);
        const std::size_t extraLength = little(tail, at + 30, 2);
        const std::size_t commentLength = little(tail, at + 32, 2);
        const std::string name = tail.substr(at + 46, nameLength);
        // Zip64 extra field: the 64-bit values of exactly the fields that hold 0xFFFFFFFF.
        for (std::size_t extra = at + 46 + nameLength; extra < at + 46 + nameLength + extraLength;) {
            const std::size_t id = little(tail, extra, 2);
            const std::size_t length = little(tail, extra + 2, 2);
            if (id == 1) {
                std::size_t value = extra + 4;
                if (size == 0xFFFFFFFF) {
                    size = little(tail, value, 8);
                    value += 8;
                }
                if (compressed == 0xFFFFFFFF) value += 8;
                if (offset == 0xFFFFFFFF) offset = little(tail, value, 8);
            }
            extra += 4 + length;
        }
        found[name] = {size, offset};
        at += 46 + nameLength + extraLength + commentLength;
    }
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found["huge.bin"], std::make_pair(huge, std::uint64_t{0}));
    EXPECT_EQ(found["z.txt"].first, 5u);
    EXPECT_GT(found["z.txt"].second, huge);
}

// Names from old archives are often GBK or Latin-1: each entry keeps a readable UTF-8 name of its
// own, a link whose target cannot be stated is left out, and nothing is stored without a name.
// A backslash, a separator to many unzip programs, is stored as its full-width form.
TEST(ZipStream, NamesThatAreNotUtf8AreStoredReadableAndDistinct) {
    Scratch scratch;
    const fs::path folder = scratch.path / "f";
    writeFile(folder / "\xD5\xD5\xC6\xAC.jpg", "gbk");
    writeFile(folder / "caf\xE9.txt", "latin-1");
    writeFile(folder / "café.txt", "utf-8");
    writeFile(folder / "dir\xFF" / "inner.txt", "inner");
    writeFile(folder / "..\\..\\up.txt", "backslashes");
    fs::create_symlink("\xFE\xFF", folder / "bad-link");
    fs::create_symlink("café.txt", folder / "good-link");

    auto opened = ZipStream::open(folder.string());
    ASSERT_TRUE(opened) << opened.error().message();
    auto& stream = *opened;
    Streamed zip = streamAll(*stream);
    ASSERT_FALSE(zip.error) << zip.error.message();
    auto names = centralNames(zip.bytes);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"..＼..＼up.txt", "café (2).txt", "café.txt", "dirÿ/",
                                               "dirÿ/inner.txt", "good-link", "ÕÕÆ¬.jpg"}));

    writeFile(scratch.path / "out.zip", zip.bytes);
    const std::string test = "unzip -tqq '" + (scratch.path / "out.zip").string() + "' >/dev/null";
    EXPECT_EQ(std::system(test.c_str()), 0);
}

// Zip names have 16-bit lengths: an entry whose path is longer is left out with what lies below
// it, and the rest of the folder still arrives.
TEST(ZipStream, PathsTooLongForTheFormatAreLeftOut) {
    Scratch scratch;
    const fs::path folder = scratch.path / "f";
    writeFile(folder / "top.txt", "top");
    const std::string name(250, 'n');
    // Level 261 ends at byte 261 * 251 = 65511, so a one-byte file still fits; level 262 does not.
    nest(folder, name, 262, [](int fd, int level) {
        if (level >= 261) writeAt(fd, "x", "deep");
    });

    auto opened = ZipStream::open(folder.string());
    ASSERT_TRUE(opened) << opened.error().message();
    auto& stream = *opened;
    Streamed zip = streamAll(*stream);
    ASSERT_FALSE(zip.error) << zip.error.message();
    ASSERT_TRUE(stream->finished());
    const auto names = centralNames(zip.bytes);
    EXPECT_EQ(names.size(), 1u + 261u + 1u);
    EXPECT_TRUE(contains(names, "top.txt"));
    std::string deepest;
    for (int i = 0; i < 261; ++i)
        deepest += name + "/";
    EXPECT_TRUE(contains(names, deepest + "x"));
    for (const std::string& stored : names)
        EXPECT_LE(stored.size(), quindle::limits::maxZipPathBytes);
    // Level 262, with all it holds.
    EXPECT_EQ(stream->skipped(), 1u);
    std::system(("rm -rf '" + folder.string() + "'").c_str());
}

// The writer holds the central directory, every path again, until the end: a tree deep enough
// to pass its bound (one-letter folders, about 4,050 levels) keeps the levels that fit and
// leaves out the rest, counted once, and the directory is not handed out in one piece.
TEST(ZipStream, ADeepTreeStopsWhereTheDirectoryWouldPassItsBound) {
    Scratch scratch;
    const fs::path folder = scratch.path / "f";
    fs::create_directories(folder);
    nest(folder, "d", 4200, [](int fd, int level) {
        if (level == 4200) writeAt(fd, "x", "deep");
    });
    auto opened = ZipStream::open(folder.string());
    ASSERT_TRUE(opened) << opened.error().message();
    auto& stream = *opened;
    Streamed zip = streamAll(*stream);
    ASSERT_FALSE(zip.error) << zip.error.message();
    const auto names = centralNames(zip.bytes);
    EXPECT_GT(names.size(), 4000u);
    EXPECT_LT(names.size(), 4200u);
    EXPECT_EQ(stream->skipped(), 1u);
    const std::size_t directory = zip.bytes.size() - zip.bytes.find(std::string("PK\x01\x02", 4));
    EXPECT_LE(directory, quindle::limits::maxZipDirectoryBytes);
    // The directory, written at once by the close, still goes out a piece at a time.
    EXPECT_GT(directory, std::size_t{8} << 20);
    EXPECT_LT(zip.largestPiece, std::size_t{1} << 20);
    std::system(("rm -rf '" + folder.string() + "'").c_str());
}

// Files copied from other systems often spell a name decomposed ("e" + U+0301) beside the
// composed one (U+00E9). The writer composes names, so both would be stored as one and
// unpacking would keep one file: each must come out, with its own bytes, from unzip and from
// Python's zipfile alike.
TEST(ZipStream, NamesTheWriterComposesStayDistinct) {
    Scratch scratch;
    const fs::path folder = scratch.path / "f";
    const std::map<std::string, std::string> files = {
        {"caf\xC3\xA9.txt", "composed"},
        {"cafe\xCC\x81.txt", "decomposed"},
        {"sub/dn\xCC\x87", "decomposed only"},
    };
    for (const auto& [name, bytes] : files)
        writeFile(folder / name, bytes);
    auto opened = ZipStream::open(folder.string());
    ASSERT_TRUE(opened) << opened.error().message();
    Streamed zip = streamAll(**opened);
    ASSERT_FALSE(zip.error) << zip.error.message();
    auto names = centralNames(zip.bytes);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"café (2).txt", "café.txt", "sub/", "sub/dṅ"}));
    const fs::path archive = scratch.path / "out.zip";
    writeFile(archive, zip.bytes);

    const std::string unpackers[] = {
        "LC_ALL=C.UTF-8 unzip -qq -o '" + archive.string() + "' -d '%s'",
        "LC_ALL=C.UTF-8 python3 -c 'import sys, zipfile; "
        "zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' '" +
            archive.string() + "' '%s'",
    };
    for (const std::string& unpacker : unpackers) {
        const fs::path out = scratch.path / ("out" + std::to_string(&unpacker - unpackers));
        fs::create_directories(out);
        std::string command = unpacker;
        command.replace(command.find("%s"), 2, out.string());
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        std::multiset<std::string> unpacked;
        for (const auto& entry : fs::recursive_directory_iterator(out))
            if (entry.is_regular_file()) unpacked.insert(readFile(entry.path()));
        EXPECT_EQ(unpacked, (std::multiset<std::string>{"composed", "decomposed", "decomposed only"}))
            << command;
    }
}

// The writer composes a link's target as it does names: a link to a decomposed name would
// point to another name (or to its composed twin), so it is left out, counted; a link it
// stores exactly is kept.
TEST(ZipStream, ALinkWhoseTargetTheWriterWouldComposeIsLeftOut) {
    Scratch scratch;
    const fs::path folder = scratch.path / "f";
    writeFile(folder / "caf\xC3\xA9.txt", "composed");
    writeFile(folder / "cafe\xCC\x81.txt", "decomposed");
    fs::create_symlink("caf\xC3\xA9.txt", folder / "to-composed");
    fs::create_symlink("cafe\xCC\x81.txt", folder / "to-decomposed");
    auto opened = ZipStream::open(folder.string());
    ASSERT_TRUE(opened) << opened.error().message();
    Streamed zip = streamAll(**opened);
    ASSERT_FALSE(zip.error) << zip.error.message();
    const auto names = centralNames(zip.bytes);
    EXPECT_TRUE(contains(names, "to-composed"));
    EXPECT_FALSE(contains(names, "to-decomposed"));
    EXPECT_EQ((*opened)->skipped(), 1u);
}

// A tree deeper than the descriptors allowed still arrives whole, and is sized: neither walk
// holds one descriptor per level.
TEST(ZipStream, ATreeDeeperThanTheDescriptorLimitArrivesWhole) {
    Scratch scratch;
    const fs::path folder = scratch.path / "f";
    fs::create_directories(folder);
    nest(folder, "d", 300, [](int fd, int level) {
        if (level % 100 == 0) writeAt(fd, "x", std::to_string(level));
    });

    Streamed zip;
    std::optional<std::int64_t> size;
    {
        DescriptorLimit limit(64);
        auto opened = ZipStream::open(folder.string());
        ASSERT_TRUE(opened) << opened.error().message();
        auto& stream = *opened;
        zip = streamAll(*stream);
        size = quindle::folderSize(folder.string());
    }
    EXPECT_EQ(size, std::optional<std::int64_t>(3 + 3 + 3));
    ASSERT_FALSE(zip.error) << zip.error.message();
    const auto names = centralNames(zip.bytes);
    EXPECT_EQ(names.size(), 303u);
    std::string deepest;
    for (int i = 0; i < 300; ++i)
        deepest += "d/";
    EXPECT_TRUE(contains(names, deepest + "x"));
}

// With no descriptor left, the archive cannot be completed: an error, never an archive that
// looks whole without the files it could not open.
TEST(ZipStream, RunningOutOfDescriptorsIsAnError) {
    Scratch scratch;
    const fs::path folder = scratch.path / "f";
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        writeFile(folder / name, name);
    fs::create_directories(folder / "sub");
    auto opened = ZipStream::open(folder.string());
    ASSERT_TRUE(opened) << opened.error().message();
    auto& stream = *opened;

    int lowestFree = ::dup(0);
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    Streamed zip;
    {
        DescriptorLimit limit(static_cast<rlim_t>(lowestFree));
        zip = streamAll(*stream);
    }
    EXPECT_EQ(zip.error, std::make_error_code(std::errc::too_many_files_open));
    EXPECT_FALSE(stream->finished());
}

// Climbing back out of a folder that was moved elsewhere meanwhile leads to the folder it was
// in, never to the one it now sits in.
TEST(ZipStream, AFolderMovedOutDuringTheWalkDoesNotLeadOutside) {
    Scratch scratch;
    const fs::path folder = scratch.path / "f";
    writeFile(folder / "a" / "big.bin", randomBytes(1000000, 4));
    writeFile(folder / "z.txt", "inside");
    fs::create_directories(scratch.path / "outside");
    writeFile(scratch.path / "outside" / "z.txt", "secret");

    auto opened = ZipStream::open(folder.string());
    ASSERT_TRUE(opened) << opened.error().message();
    auto& stream = *opened;
    std::string first;
    ASSERT_FALSE(stream->next(first));
    ASSERT_FALSE(stream->finished());
    fs::rename(folder / "a", scratch.path / "outside" / "a");
    Streamed rest = streamAll(*stream);
    ASSERT_FALSE(rest.error) << rest.error.message();

    writeFile(scratch.path / "out.zip", first + rest.bytes);
    const fs::path unpacked = scratch.path / "unpacked";
    fs::create_directories(unpacked);
    const std::string command =
        "unzip -qq '" + (scratch.path / "out.zip").string() + "' -d '" + unpacked.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_EQ(readFile(unpacked / "z.txt"), "inside");
}

namespace {

quindle::UniqueFd openFolder(const fs::path& path) {
    return quindle::UniqueFd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

constexpr std::size_t anyNumberOfEntries = std::size_t{1} << 30;

struct Tree {
    const char* name;
    std::function<void(const fs::path&)> make;
};

} // namespace

// The length worked out before the archive begins is the archive's length, and the plan changes
// nothing in the archive itself.
TEST(ZipStream, TheWorkedOutLengthIsTheArchivesLength) {
    const std::vector<Tree> trees = {
        {"an empty folder", [](const fs::path&) {}},
        {"one empty file", [](const fs::path& f) { writeFile(f / "empty.txt", ""); }},
        {"long names",
         [](const fs::path& f) {
             writeFile(f / std::string(255, 'n'), "ascii");
             std::string han;
             for (int i = 0; i < 85; ++i)
                 han += "汉";
             std::string camera;
             for (int i = 0; i < 63; ++i)
                 camera += "📷";
             writeFile(f / han / camera, randomBytes(1000, 5));
         }},
        {"Unicode names and names that are not UTF-8",
         [](const fs::path& f) {
             writeFile(f / "café.txt", "utf-8");
             writeFile(f / "caf\xE9.txt", "latin-1");
             writeFile(f / "\xD5\xD5\xC6\xAC.jpg", "gbk");
             // Stored composed: "é", and the Hangul syllable from its three jamo.
             writeFile(f / "e\u0301\u200d\U0001F600.txt", "combining, joiner, emoji");
             writeFile(f / "\u1112\u1161\u11AB.txt", "jamo");
             writeFile(f / "..\\up.txt", "backslash");
         }},
        {"links",
         [](const fs::path& f) {
             writeFile(f / "a.txt", "a");
             fs::create_directories(f / "dir");
             fs::create_symlink("a.txt", f / "short");
             fs::create_symlink(std::string(4000, 'x'), f / "long target");
             fs::create_symlink("照片/猫.jpg", f / "链接");
             fs::create_symlink("cafe\u0301/\u1112\u1161\u11AB", f / "composed");
             fs::create_symlink("dir", f / "to a folder");
             fs::create_symlink("../../outside", f / "dir" / "up and out");
             fs::create_symlink("\xFE\xFF", f / "target not UTF-8");
         }},
        {"nested and empty folders, sizes around a piece, what is not a file",
         [](const fs::path& f) {
             fs::create_directories(f / "a" / "b" / "c" / "d" / "e");
             fs::create_directories(f / "empty");
             for (std::size_t size : {1, 65535, 65536, 65537, 300001})
                 writeFile(f / "a" / "b" / ("f" + std::to_string(size)), randomBytes(size, unsigned(size)));
             ASSERT_EQ(::mkfifo((f / "a" / "fifo").c_str(), 0600), 0);
             writeFile(f / "a" / "unreadable.txt", "left out unless the tests run as root");
             fs::permissions(f / "a" / "unreadable.txt", fs::perms::none);
         }},
    };
    for (const Tree& tree : trees) {
        Scratch scratch;
        const fs::path folder = scratch.path / "f";
        fs::create_directories(folder);
        tree.make(folder);
        auto opened = ZipStream::openSized(openFolder(folder), anyNumberOfEntries);
        ASSERT_TRUE(opened) << tree.name << ": " << opened.error().message();
        auto& sized = *opened;
        ASSERT_TRUE(sized->length()) << tree.name;
        Streamed zip = streamAll(*sized);
        ASSERT_FALSE(zip.error) << tree.name << ": " << zip.error.message();
        EXPECT_EQ(zip.bytes.size(), *sized->length()) << tree.name;
        auto plain = ZipStream::open(folder.string());
        ASSERT_TRUE(plain) << tree.name;
        EXPECT_FALSE((*plain)->length());
        EXPECT_TRUE(streamAll(**plain).bytes == zip.bytes) << tree.name;
    }
}

// A folder with more entries than the walk may count goes without a length, whole as before.
TEST(ZipStream, AFolderWithTooManyEntriesHasNoLengthButArrivesWhole) {
    Scratch scratch;
    const fs::path folder = scratch.path / "f";
    for (const char* name : {"a", "b", "c"})
        writeFile(folder / name, name);
    auto opened = ZipStream::openSized(openFolder(folder), 2);
    ASSERT_TRUE(opened) << opened.error().message();
    auto& stream = *opened;
    EXPECT_FALSE(stream->length());
    Streamed zip = streamAll(*stream);
    ASSERT_FALSE(zip.error);
    EXPECT_EQ(centralNames(zip.bytes), (std::vector<std::string>{"a", "b", "c"}));
}

// Once the length is promised, the archive keeps to the walk that worked it out: any entry that
// changed its kind, name or size since then fails the archive before it could end, and no piece
// goes past the length. Other bytes of the same size change nothing in the layout.
TEST(ZipStream, AnArchiveThatWouldNoLongerHaveThePromisedLengthFails) {
    const std::vector<Tree> changes = {
        {"a file grew", [](const fs::path& f) { std::ofstream(f / "m.txt", std::ios::app) << "more"; }},
        {"a file shrank", [](const fs::path& f) { fs::resize_file(f / "m.txt", 10); }},
        {"a file vanished", [](const fs::path& f) { fs::remove(f / "z.txt"); }},
        {"a folder vanished", [](const fs::path& f) { fs::remove_all(f / "sub"); }},
        {"an entry appeared", [](const fs::path& f) { writeFile(f / "sub" / "new.txt", ""); }},
        {"a file became a link",
         [](const fs::path& f) {
             fs::remove(f / "z.txt");
             fs::create_symlink("0123456789", f / "z.txt");
         }},
        {"a file was renamed", [](const fs::path& f) { fs::rename(f / "m.txt", f / "n.txt"); }},
        {"a link points elsewhere",
         [](const fs::path& f) {
             fs::remove(f / "sub" / "link");
             fs::create_symlink("m.txt", f / "sub" / "link");
         }},
        {"a file has other bytes of the same size", nullptr},
    };
    for (const Tree& change : changes) {
        Scratch scratch;
        const fs::path folder = scratch.path / "f";
        writeFile(folder / "m.txt", randomBytes(200000, 6));
        writeFile(folder / "sub" / "s.txt", "s");
        fs::create_symlink("../z.txt", folder / "sub" / "link");
        writeFile(folder / "z.txt", "0123456789");
        auto opened = ZipStream::openSized(openFolder(folder), anyNumberOfEntries);
        ASSERT_TRUE(opened && (*opened)->length()) << change.name;
        auto& stream = *opened;
        if (change.make) {
            change.make(folder);
        } else {
            writeFile(folder / "m.txt", randomBytes(200000, 7));
        }
        Streamed zip = streamAll(*stream);
        if (change.make) {
            EXPECT_EQ(zip.error, std::make_error_code(std::errc::io_error)) << change.name;
            EXPECT_FALSE(stream->finished()) << change.name;
            EXPECT_LT(zip.bytes.size(), *stream->length()) << change.name;
        } else {
            EXPECT_FALSE(zip.error) << change.name;
            EXPECT_EQ(zip.bytes.size(), *stream->length()) << change.name;
        }
    }
}

namespace {

// The bytes libarchive's zip writer makes of the entries, set up as ZipStream sets it up; the
// data are zeros given a mebibyte at a time and only counted, with the CRC left out, so files
// of several GiB cost no time.
std::uint64_t libarchiveLength(const std::vector<quindle::ZipLayoutEntry>& entries) {
    using Kind = quindle::ZipLayoutEntry::Kind;
    std::uint64_t total = 0;
    archive* writer = archive_write_new();
    EXPECT_EQ(archive_write_set_format_zip(writer), ARCHIVE_OK);
    EXPECT_EQ(archive_write_zip_set_compression_store(writer), ARCHIVE_OK);
    EXPECT_GE(archive_write_set_options(writer, "zip:hdrcharset=UTF-8,zip:fakecrc32=1"), ARCHIVE_WARN);
    EXPECT_EQ(archive_write_set_bytes_per_block(writer, 0), ARCHIVE_OK);
    EXPECT_EQ(archive_write_set_bytes_in_last_block(writer, 1), ARCHIVE_OK);
    auto count = [](archive*, void* client, const void*, std::size_t length) -> la_ssize_t {
        *static_cast<std::uint64_t*>(client) += length;
        return static_cast<la_ssize_t>(length);
    };
    EXPECT_EQ(archive_write_open(writer, &total, nullptr, count, nullptr), ARCHIVE_OK);
    const std::string zeros(1 << 20, '\0');
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& entry = entries[i];
        archive_entry* header = archive_entry_new();
        std::string path = std::to_string(i);
        path.resize(entry.pathBytes, 'p');
        if (entry.kind == Kind::folder) path.back() = '/';
        archive_entry_update_pathname_utf8(header, path.c_str());
        archive_entry_set_filetype(header, entry.kind == Kind::file     ? AE_IFREG
                                           : entry.kind == Kind::folder ? AE_IFDIR
                                                                        : AE_IFLNK);
        if (entry.kind == Kind::link)
            archive_entry_update_symlink_utf8(header, std::string(entry.dataBytes, 't').c_str());
        if (entry.kind == Kind::file)
            archive_entry_set_size(header, static_cast<la_int64_t>(entry.dataBytes));
        archive_entry_set_perm(header, 0644);
        archive_entry_set_mtime(header, 1700000000, 0);
        EXPECT_GE(archive_write_header(writer, header), ARCHIVE_WARN);
        archive_entry_free(header);
        if (entry.kind != Kind::file) continue;
        for (std::uint64_t left = entry.dataBytes; left > 0;) {
            const auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(left, zeros.size()));
            EXPECT_EQ(archive_write_data(writer, zeros.data(), piece), static_cast<la_ssize_t>(piece));
            left -= piece;
        }
        EXPECT_EQ(archive_write_finish_entry(writer), ARCHIVE_OK);
    }
    EXPECT_EQ(archive_write_close(writer), ARCHIVE_OK);
    archive_write_free(writer);
    return total;
}

} // namespace

// Each place where a size, an offset or the count of entries crosses its classic field, on
// either side of the line: the file's own size (its local header, data descriptor and central
// entry), the offset of the entry after it, the central directory's own place, 65535 entries.
// The start-up check agrees with the libarchive of this build, and tells a prediction that is
// off by any amount.
TEST(ZipLayout, TheStartUpCheckTellsWhetherThePredictionIsLibarchives) {
    EXPECT_TRUE(ZipStream::layoutMatchesWriter());
    for (const std::int64_t skew : {1, -1, 4096}) {
        quindle::ZipLayoutSkew skewed(skew);
        EXPECT_FALSE(ZipStream::layoutMatchesWriter()) << skew;
    }
    EXPECT_TRUE(ZipStream::layoutMatchesWriter()) << "the skew ends with its owner";
}

TEST(ZipLayout, MatchesLibarchiveWhereSizesAndOffsetsCrossThirtyTwoBits) {
    using Kind = quindle::ZipLayoutEntry::Kind;
    constexpr std::uint64_t max32 = 0xFFFFFFFF;
    // A first file of 10-byte name ends where the next entry starts: 30 + 10 + 24 + size + 16.
    constexpr std::uint64_t before = 30 + 10 + 24 + 16;
    std::vector<std::vector<quindle::ZipLayoutEntry>> cases = {
        {{Kind::file, 10, max32 - 1}, {Kind::file, 3, 5}},
        {{Kind::file, 10, max32}, {Kind::file, 3, 5}},
        {{Kind::file, 10, max32 + 1}, {Kind::file, 3, 5}},
        {{Kind::file, 10, max32 - before - 1}, {Kind::folder, 4, 0}, {Kind::link, 2, 7}},
        {{Kind::file, 10, max32 - before}, {Kind::folder, 4, 0}, {Kind::link, 2, 7}},
        {{Kind::file, 10, max32 - before + 1}, {Kind::folder, 4, 0}, {Kind::link, 2, 7}},
        {{Kind::file, 10, max32 - before + 1}, {Kind::file, 4, 0}, {Kind::link, 2, 7}},
        // A size that fills the classic field exactly, in an entry past the line; an offset
        // that does, in an entry that needs Zip64 for its size.
        {{Kind::file, 10, max32 + 1}, {Kind::file, 3, max32}},
        {{Kind::file, 10, max32 - before}, {Kind::file, 3, max32 + 1}},
        // The central directory starts just below, at and just past the line.
        {{Kind::file, 10, max32 - before - 1}},
        {{Kind::file, 10, max32 - before}},
        {{Kind::file, 10, max32 - before + 1}},
        {{Kind::folder, 2, 0}, {Kind::link, 9, 4000}, {Kind::file, 1, 0}},
    };
    // Past 65535 entries the count needs the Zip64 end records.
    for (std::size_t count : {65535, 65536})
        cases.push_back(std::vector<quindle::ZipLayoutEntry>(count, {Kind::file, 6, 0}));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        quindle::ZipLayout layout;
        for (const auto& entry : cases[i])
            layout.add(entry);
        EXPECT_EQ(layout.length(), libarchiveLength(cases[i])) << "case " << i;
    }
}
