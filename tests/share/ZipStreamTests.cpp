#include "share/ZipStream.h"
#include "share/ShareLimits.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>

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
TEST(ZipStream, LargeFilesInZip64Form) {
    Scratch scratch;
    const std::uint64_t huge = (std::uint64_t{1} << 32) + 10;
    fs::create_directories(scratch.path / "f");
    { std::ofstream(scratch.path / "f" / "huge.bin"); }
    fs::resize_file(scratch.path / "f" / "huge.bin", huge);
    writeFile(scratch.path / "f" / "z.txt", "after");

    auto opened = ZipStream::open((scratch.path / "f").string());
    ASSERT_TRUE(opened) << opened.error().message();
    auto& stream = *opened;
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
    std::system(("rm -rf '" + folder.string() + "'").c_str());
}

// A tree deeper than the descriptors allowed still arrives whole: the walk does not hold one
// descriptor per level.
TEST(ZipStream, ATreeDeeperThanTheDescriptorLimitArrivesWhole) {
    Scratch scratch;
    const fs::path folder = scratch.path / "f";
    fs::create_directories(folder);
    nest(folder, "d", 300, [](int fd, int level) {
        if (level % 100 == 0) writeAt(fd, "x", std::to_string(level));
    });

    Streamed zip;
    {
        DescriptorLimit limit(64);
        auto opened = ZipStream::open(folder.string());
        ASSERT_TRUE(opened) << opened.error().message();
        auto& stream = *opened;
        zip = streamAll(*stream);
    }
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
