#include "tests/support/ScratchFolder.h"
#include "upload/FileSink.h"
#include "upload/UploadLimits.h"
#include "upload/UploadMessages.h"
#include "upload/ReceivedFile.h"
#include "upload/SysCalls.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace quindle {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::contents;

const std::chrono::system_clock::time_point stamp{1700000000s};

std::vector<std::uint8_t> bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

struct Outcome {
    std::optional<std::string_view> failure;
    std::optional<CommittedFile> committed;
    int fdAfter = -1;
};

class FileSink : public ::testing::Test {
protected:
    void SetUp() override {
        folder = test::makeScratchFolder("quindle-sink", QUINDLE_TEST_BINARY_DIR);
        ASSERT_FALSE(folder.empty()) << "no new folder on a file system with user extended attributes";
    }
    void TearDown() override {
        if (!folder.empty()) fs::remove_all(folder);
    }

    std::vector<std::string> entries() const {
        return test::entryNames(folder);
    }

    void place(const std::string& name, std::string_view text) const {
        std::ofstream(folder / name, std::ios::binary) << text;
    }

    // One upload as the connection runs it: create, write the chunks, commit, and
    // release the temporary name as the end of a connection does.
    Outcome upload(const std::string& filename, const std::vector<std::string>& chunks,
                   bool loseTemporary = false) const {
        Outcome outcome;
        auto created = createTemporaryFile(folder.string());
        if (!created) {
            outcome.failure = diskFailureMessage(created.error());
            return outcome;
        }
        auto& temporaryFile = *created;
        SysFd& fd = temporaryFile.fd;
        std::optional<std::string> temporary = temporaryFile.path;
        for (const auto& chunk : chunks) {
            if (std::error_code error = writeChunk(fd, bytes(chunk))) {
                outcome.failure = diskFailureMessage(error);
                break;
            }
        }
        if (!outcome.failure) {
            if (loseTemporary) temporary.reset();
            auto result = commitFile(fd, temporary, folder.string(), filename, stamp);
            if (!result)
                outcome.failure = diskFailureMessage(result.error());
            else
                outcome.committed = *result;
        }
        outcome.fdAfter = fd.get();
        if (loseTemporary) temporary = temporaryFile.path;
        releaseTemporaryFile(fd, temporary);
        return outcome;
    }

    fs::path folder;
};

TEST_F(FileSink, CreatesPrivateExclusiveTemporaryFile) {
    int seenFlags = 0;
    mode_t seenMode = 0;
    SysCalls calls = SysCalls::real();
    calls.open = [&](const char* path, int flags, mode_t mode) {
        seenFlags = flags;
        seenMode = mode;
        return ::open(path, flags, mode);
    };
    SysCallsOverride scripted(calls);

    auto first = createTemporaryFile(folder.string());
    auto second = createTemporaryFile(folder.string());
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    const auto& a = *first;
    const auto& b = *second;
    EXPECT_NE(a.path, b.path);
    EXPECT_EQ(fs::path(a.path).parent_path(), folder);
    // Random (version 4) UUID, upper-case: 8-4-4-4-12 hexadecimal digits.
    const std::string_view shape = ".quindle-upload-HHHHHHHH-HHHH-4HHH-VHHH-HHHHHHHHHHHH";
    const std::string name = fs::path(a.path).filename().string();
    ASSERT_EQ(name.size(), shape.size()) << name;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const char c = name[i];
        const bool fits = shape[i] == 'H'
                              ? std::string_view("0123456789ABCDEF").find(c) != std::string_view::npos
                          : shape[i] == 'V' ? std::string_view("89AB").find(c) != std::string_view::npos
                                            : c == shape[i];
        EXPECT_TRUE(fits) << name << " at " << i;
    }

    const int required = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW;
    EXPECT_EQ(seenFlags & (required | O_ACCMODE), required);
    EXPECT_EQ(seenMode, 0600u);
    struct stat info {};
    ASSERT_EQ(::stat(a.path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(info.st_size, 0);

    auto missing = createTemporaryFile((folder / "gone").string());
    ASSERT_FALSE(missing);
    EXPECT_EQ(diskFailureMessage(missing.error()), messages::cannotCreate);
}

TEST_F(FileSink, CommitsBytesUnderTheNameWithQuarantineStamp) {
    std::string big(300000, '\0');
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7 + i / 251);
    Outcome outcome = upload("photo.jpg", {"head", "", big, "tail"});
    ASSERT_FALSE(outcome.failure) << *outcome.failure;
    EXPECT_EQ(outcome.fdAfter, -1);
    EXPECT_EQ(outcome.committed->name, "photo.jpg");
    EXPECT_EQ(outcome.committed->path, (folder / "photo.jpg").string());
    EXPECT_EQ(entries(), std::vector<std::string>{"photo.jpg"});
    EXPECT_EQ(contents(folder / "photo.jpg"), "head" + big + "tail");

    char value[64];
    ssize_t length = ::getxattr(outcome.committed->path.c_str(), quarantineAttribute, value, sizeof value);
    ASSERT_GT(length, 0);
    EXPECT_EQ(std::string(value, static_cast<std::size_t>(length)), "0083;6553f100;Quindle;");
    EXPECT_EQ(quarantineValue(stamp + 999ms), "0083;6553f100;Quindle;");
    EXPECT_EQ(quarantineValue(std::chrono::system_clock::time_point{}), "0083;0;Quindle;");

    Outcome empty = upload("empty.txt", {""});
    ASSERT_FALSE(empty.failure);
    EXPECT_TRUE(fs::is_regular_file(folder / "empty.txt"));
    EXPECT_EQ(fs::file_size(folder / "empty.txt"), 0u);
}

TEST_F(FileSink, NumbersNamesAndNeverTouchesExistingFiles) {
    struct Row {
        std::string existing;
        std::string expected;
    };
    const Row rows[] = {
        {"photo.jpg", "photo (2).jpg"}, {"README", "README (2)"}, {"archive.tar.gz", "archive.tar (2).gz"},
        {"name.", "name. (2)"},         {"a..b", "a. (2).b"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.existing);
        place(row.existing, "old " + row.existing);
        struct stat before {};
        ASSERT_EQ(::stat((folder / row.existing).c_str(), &before), 0);

        Outcome outcome = upload(row.existing, {"new"});
        ASSERT_FALSE(outcome.failure) << *outcome.failure;
        EXPECT_EQ(outcome.committed->name, row.expected);
        EXPECT_EQ(contents(folder / row.expected), "new");

        struct stat after {};
        ASSERT_EQ(::stat((folder / row.existing).c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_nlink, 1u);
        EXPECT_EQ(contents(folder / row.existing), "old " + row.existing);
    }

    Outcome third = upload("photo.jpg", {"third"});
    ASSERT_FALSE(third.failure);
    EXPECT_EQ(third.committed->name, "photo (3).jpg");
    EXPECT_EQ(contents(folder / "photo (2).jpg"), "new");
    EXPECT_EQ(contents(folder / "photo (3).jpg"), "third");
}

TEST_F(FileSink, GivesUpAfterTenThousandTakenNames) {
    place("x.bin", "original");
    const std::string original = (folder / "x.bin").string();
    for (int n = 2; n <= limits::maxNameCandidates; ++n)
        ASSERT_EQ(::link(original.c_str(), (folder / ("x (" + std::to_string(n) + ").bin")).c_str()), 0);
    const auto before = entries();

    Outcome outcome = upload("x.bin", {"newcomer"});
    ASSERT_TRUE(outcome.failure);
    EXPECT_EQ(*outcome.failure, messages::tooManyNames);
    EXPECT_EQ(outcome.fdAfter, -1);
    EXPECT_EQ(entries(), before);
    EXPECT_EQ(contents(folder / "x (10000).bin"), "original");
    EXPECT_EQ(fs::hard_link_count(folder / "x.bin"), static_cast<std::uintmax_t>(limits::maxNameCandidates));
}

struct FaultRow {
    const char* label;
    std::function<void(SysCalls&)> script;
    std::optional<std::string_view> failure; // absent: the upload succeeds
    bool fdOpenWhenAnswered = false;
    bool loseTemporary = false;
};

TEST_F(FileSink, InjectedFailuresAnswerAndLeaveNoFinalName) {
    const std::vector<std::string> chunks = {"first chunk,", "second chunk", "", "last"};
    const std::string whole = "first chunk,second chunklast";
    const auto failWith = [](int error) {
        return [error](auto...) {
            errno = error;
            return -1;
        };
    };
    const FaultRow rows[] = {
        {"open fails", [&](SysCalls& c) { c.open = failWith(ENOSPC); }, messages::cannotCreate},
        {"write fails", [&](SysCalls& c) { c.write = failWith(EIO); }, messages::writeFailed, true},
        // Only the first write stores nothing, so a loop that waits for progress finishes and fails here.
        {"write stores nothing",
         [](SysCalls& c) {
             c.write = [first = true](int fd, const void* data, std::size_t size) mutable -> ssize_t {
                 return std::exchange(first, false) ? 0 : ::write(fd, data, size);
             };
         },
         messages::writeFailed, true},
        {"write interrupted, then stores",
         [](SysCalls& c) {
             c.write = [interrupted = false](int fd, const void* data, std::size_t size) mutable -> ssize_t {
                 interrupted = !interrupted;
                 if (interrupted) {
                     errno = EINTR;
                     return -1;
                 }
                 return ::write(fd, data, size);
             };
         },
         std::nullopt},
        {"short writes",
         [](SysCalls& c) {
             c.write = [](int fd, const void* data, std::size_t size) -> ssize_t {
                 return ::write(fd, data, std::min<std::size_t>(size, 3));
             };
         },
         std::nullopt},
        // A file system without user attributes keeps the file unmarked; any other refusal cancels.
        {"attributes unsupported", [&](SysCalls& c) { c.fsetxattr = failWith(ENOTSUP); }, std::nullopt},
        {"attribute fails", [&](SysCalls& c) { c.fsetxattr = failWith(EIO); }, messages::quarantineFailed,
         true},
        {"sync fails", [&](SysCalls& c) { c.fsync = failWith(EIO); }, messages::syncFailed, true},
        {"close fails",
         [](SysCalls& c) {
             c.close = [](int fd) {
                 ::close(fd);
                 errno = EIO;
                 return -1;
             };
         },
         messages::closeFailed},
        {"temporary name lost", [](SysCalls&) {}, messages::closeFailed, false, true},
        {"link not permitted", [&](SysCalls& c) { c.link = failWith(EPERM); }, messages::linkFailed},
        {"link fails after a taken name",
         [](SysCalls& c) {
             c.link = [calls = 0](const char*, const char*) mutable {
                 errno = ++calls == 1 ? EEXIST : EXDEV;
                 return -1;
             };
         },
         messages::linkFailed},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        Outcome outcome;
        {
            SysCalls calls = SysCalls::real();
            row.script(calls);
            SysCallsOverride scripted(calls);
            outcome = upload("report.pdf", chunks, row.loseTemporary);
        }
        if (row.failure) {
            ASSERT_TRUE(outcome.failure);
            EXPECT_EQ(*outcome.failure, *row.failure);
            EXPECT_FALSE(outcome.committed);
            EXPECT_EQ(outcome.fdAfter >= 0, row.fdOpenWhenAnswered);
            EXPECT_EQ(entries(), std::vector<std::string>{});
        } else {
            ASSERT_FALSE(outcome.failure) << *outcome.failure;
            EXPECT_EQ(entries(), std::vector<std::string>{"report.pdf"});
            EXPECT_EQ(contents(folder / "report.pdf"), whole);
            fs::remove(folder / "report.pdf");
        }
    }

    // The scripted calls are gone with their scope.
    Outcome plain = upload("report.pdf", chunks);
    ASSERT_FALSE(plain.failure);
    EXPECT_EQ(contents(folder / "report.pdf"), whole);
}

// Between the last write and the link, someone with write access to the folder renames the
// temporary file away and puts something else at its name: the final name still goes to the
// bytes written, with their attribute; with no name left at all, the upload fails as a vanished
// temporary file does.
TEST_F(FileSink, TheFinalNameGoesToTheFileWrittenWhateverIsAtTheTemporaryName) {
    const fs::path outside = folder.string() + "-outside";
    std::ofstream(outside, std::ios::binary) << "outside the folder";
    enum class Swap { link, file, removed };
    struct Row {
        const char* label;
        Swap swap;
    };
    for (const Row& row : {Row{"a link planted", Swap::link}, Row{"a file planted", Swap::file},
                           Row{"nothing left", Swap::removed}}) {
        SCOPED_TRACE(row.label);
        SysCalls calls = SysCalls::real();
        // The fsync is the last step before the link that the seam can reach.
        calls.fsync = [&, swap = row.swap](int fd) {
            fs::path temporary;
            for (const auto& entry : fs::directory_iterator(folder))
                if (entry.path().filename().string().starts_with(temporaryPrefix)) temporary = entry.path();
            if (swap == Swap::removed) {
                fs::remove(temporary);
            } else {
                fs::rename(temporary, folder / "moved");
                if (swap == Swap::link) fs::create_symlink(outside, temporary);
                if (swap == Swap::file) place(temporary.filename(), "planted");
            }
            return ::fsync(fd);
        };
        Outcome outcome;
        {
            SysCallsOverride scripted(calls);
            outcome = upload("photo.jpg", {"written"});
        }
        EXPECT_EQ(outcome.fdAfter, -1);
        if (row.swap == Swap::removed) {
            ASSERT_TRUE(outcome.failure);
            EXPECT_EQ(*outcome.failure, messages::linkFailed);
            EXPECT_EQ(entries(), std::vector<std::string>{});
            continue;
        }
        ASSERT_FALSE(outcome.failure) << *outcome.failure;
        EXPECT_EQ(outcome.committed->name, "photo.jpg");
        EXPECT_FALSE(fs::is_symlink(folder / "photo.jpg"));
        EXPECT_EQ(contents(folder / "photo.jpg"), "written");
        EXPECT_GT(::getxattr((folder / "photo.jpg").c_str(), quarantineAttribute, nullptr, 0), 0);
        EXPECT_EQ(contents(outside), "outside the folder");
        EXPECT_EQ(entries(), (std::vector<std::string>{"moved", "photo.jpg"}));
        fs::remove(folder / "moved");
        fs::remove(folder / "photo.jpg");
    }
    fs::remove(outside);
}

TEST(ReceivedFile, IsNewAndDatedNow) {
    auto before = std::chrono::system_clock::now();
    ReceivedFile first = receivedNow("/r/a.txt", 42);
    ReceivedFile second = receivedNow("/r/a.txt", 42);
    auto after = std::chrono::system_clock::now();
    EXPECT_EQ(first.id.size(), 36u);
    EXPECT_NE(first.id, second.id);
    EXPECT_EQ(first.path, "/r/a.txt");
    EXPECT_EQ(first.size, 42);
    EXPECT_GE(first.date, before);
    EXPECT_LE(first.date, after);
}

} // namespace
} // namespace quindle
