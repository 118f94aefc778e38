/*
 * Exercises the path an uploaded body takes on disk: a locked temporary file is created, chunks
 * are written, and commitFile stamps, syncs and names the result. Most tests work on real files in
 * a scratch folder and replace single system calls through SysCalls and SysCallsOverride, which
 * makes rare disk failures and foreign file systems repeatable. The fixture's upload() strings the
 * steps together and the tests then inspect both its Outcome and what is left in the folder.
 * Further tests cover the names drives can hold, the room check and the record made for a received
 * file.
 */
#include "files/FileName.h"
#include "tests/support/ScratchFolder.h"
#include "upload/DiskError.h"
#include "upload/DriveRoom.h"
#include "upload/FileWrite.h"
#include "upload/FinalName.h"
#include "upload/NewFileMode.h"
#include "upload/OriginMark.h"
#include "upload/ReceivedFile.h"
#include "upload/StaleTemporaryFiles.h"
#include "upload/SysCalls.h"
#include "upload/TemporaryFile.h"
#include "upload/UploadLimits.h"
#include "upload/UploadMessages.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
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
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quindle {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::contents;

// A fixed time with a known hexadecimal form: 1700000000 is 6553f100, the second field of the
// quarantine value expected below.
const std::chrono::system_clock::time_point stamp{1700000000s};

std::vector<std::uint8_t> bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// upload() sets either failure or committed, not both. fdAfter is read before the final release,
// so it shows whether the file was still open when the answer was known; -1 means closed.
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
        // TearDown runs even when the assertion in SetUp failed, and folder is empty then, so
        // there is nothing to remove.
        if (!folder.empty()) fs::remove_all(folder);
    }

    std::vector<std::string> entries() const { return test::entryNames(folder); }

    void place(const std::string& name, std::string_view text) const {
        // The stream is a temporary, closed at the end of the statement, so the bytes can be read
        // back by the next line. A file already at that name is truncated.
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
        // A copy of the path that commitFile empties once the temporary name is gone. What is
        // still set at the end tells releaseTemporaryFile which name is left to remove.
        std::optional<std::string> temporary = temporaryFile.path;
        for (const auto& chunk : chunks) {
            // An error code that converts to true is a failure. The remaining chunks are then
            // skipped, and so is the commit.
            if (std::error_code error = writeChunk(fd, bytes(chunk))) {
                outcome.failure = diskFailureMessage(error);
                break;
            }
        }
        if (!outcome.failure) {
            // Simulates a lost name by giving commitFile none, although the file is still in the
            // folder.
            if (loseTemporary) temporary.reset();
            auto result = commitFile(fd, temporary, folder.string(), filename, stamp);
            if (!result)
                outcome.failure = diskFailureMessage(result.error());
            else
                outcome.committed = *result;
        }
        outcome.fdAfter = fd.get();
        // The path is put back so that the release can delete the file; otherwise it would stay
        // behind and spoil the caller's check for an empty folder.
        if (loseTemporary) temporary = temporaryFile.path;
        releaseTemporaryFile(fd, temporary);
        return outcome;
    }

    // The name an upload that must succeed is stored under; empty, with the failure noted, if it fails.
    std::string storedAs(const std::string& filename, const std::string& body) const {
        Outcome outcome = upload(filename, {body});
        EXPECT_FALSE(outcome.failure) << filename << ": " << outcome.failure.value_or("");
        return outcome.committed ? outcome.committed->name : "";
    }

    fs::path folder;
};

TEST_F(FileSink, CreatesPrivateExclusiveTemporaryFile) {
    int seenFlags = 0;
    mode_t seenMode = 0;
    // The pattern used throughout: copy the real calls, replace the ones of interest, and put the
    // copy in force for as long as the SysCallsOverride object lives. Replacements that capture by
    // reference need their variables to outlive it.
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
        // H stands for an upper-case hexadecimal digit and V for the variant digit, which is 8, 9,
        // A or B. Other characters must match literally, which works for the prefix because it has
        // no capital H or V.
        const bool fits = shape[i] == 'H'
                              ? std::string_view("0123456789ABCDEF").find(c) != std::string_view::npos
                          : shape[i] == 'V' ? std::string_view("89AB").find(c) != std::string_view::npos
                                            : c == shape[i];
        EXPECT_TRUE(fits) << name << " at " << i;
    }

    const int required = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW;
    // Including O_ACCMODE in the mask rules out O_RDWR, while additional flags such as O_CLOEXEC
    // are let through.
    EXPECT_EQ(seenFlags & (required | O_ACCMODE), required);
    EXPECT_EQ(seenMode, 0600u);
    struct stat info {};
    ASSERT_EQ(::stat(a.path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(info.st_size, 0);

    // A folder that does not exist makes the open fail, and the caller gets the message for a file
    // that cannot be created.
    auto missing = createTemporaryFile((folder / "gone").string());
    ASSERT_FALSE(missing);
    EXPECT_EQ(diskFailureMessage(missing.error()), messages::cannotCreate);
}

// A sweep of another receiver removes every temporary file whose lock it can take; the creator
// holds its file's lock from the start, and one a sweep got to between the creation and the lock
// is given up for another. Whatever the order, the file handed out has its name and its lock.
TEST_F(FileSink, ATemporaryFileIsHeldFromItsStartAndNeverLostToASweep) {
    struct Row {
        const char* label;
        // What happens between the creator's open and its lock, the first time.
        std::function<int(int fd)> between;
    };
    const std::string directory = folder.string();
    const Row rows[] = {
        {"nothing", [](int) { return 0; }},
        {"a sweep holds the lock",
         [](int) {
             errno = EWOULDBLOCK;
             return -1;
         }},
        {"a sweep removed the file",
         [&](int) {
             EXPECT_EQ(removeStaleTemporaryFiles(directory), 1u);
             return 0;
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        int locks = 0;
        SysCalls calls = SysCalls::real();
        // Only the first lock attempt is disturbed. After a simulated sweep has removed the file
        // the real flock still succeeds, because the descriptor stays open, so a lock obtained
        // does not by itself prove that the name is still there.
        calls.flock = [&](int fd, int operation) {
            if (locks++ == 0 && row.between(fd) != 0) return -1;
            return ::flock(fd, operation);
        };
        // Declared outside the block so that the file outlives the override; the sweeps below then
        // run with the real calls.
        std::optional<TemporaryFile> file;
        {
            SysCallsOverride scripted(calls);
            auto created = createTemporaryFile(directory);
            ASSERT_TRUE(created);
            file = std::move(*created);
        }
        // One attempt when nothing interferes, and two when the first file was given up for
        // another.
        EXPECT_EQ(locks, std::string_view(row.label) == "nothing" ? 1 : 2);
        // Exactly one entry also shows that a file given up because its lock was taken has been
        // removed by its creator.
        EXPECT_EQ(entries(), std::vector<std::string>{fs::path(file->path).filename().string()});
        // The sweep cannot take the lock held through file->fd, so it removes nothing. Closing the
        // descriptor drops the lock, and the same sweep then removes the file.
        EXPECT_EQ(removeStaleTemporaryFiles(directory), 0u);
        EXPECT_EQ(entries().size(), 1u);
        // Once its descriptor is closed nothing holds it: a leftover, swept whatever its age.
        file->fd.reset();
        EXPECT_EQ(removeStaleTemporaryFiles(directory), 1u);
        EXPECT_EQ(entries(), std::vector<std::string>{});
    }
}

TEST_F(FileSink, CommitsBytesUnderTheNameWithQuarantineStamp) {
    std::string big(300000, '\0');
    // i * 7 alone repeats every 256 bytes; adding i / 251 shifts the cycle as it goes, so a block
    // stored at the wrong offset is likely to show. The size of 300000 makes the body far larger
    // than the chunks around it.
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
    // The attribute is stored without a terminating zero, so the string is built from the length
    // returned.
    EXPECT_EQ(std::string(value, static_cast<std::size_t>(length)), "0083;6553f100;Quindle;");
    // Fractions of a second are dropped: 999 ms later gives the same value. The epoch is written
    // as a bare 0, without padding.
    EXPECT_EQ(quarantineValue(stamp + 999ms), "0083;6553f100;Quindle;");
    EXPECT_EQ(quarantineValue(std::chrono::system_clock::time_point{}), "0083;0;Quindle;");

    // A body of no bytes must still produce a file, not an error or a missing name.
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
    // The number goes before the last dot, so "archive.tar.gz" becomes "archive.tar (2).gz" and
    // "a..b" becomes "a. (2).b". A dot at the very end starts no extension, so "name." gets its
    // number after the dot.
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
        // The same inode with a link count of 1 shows that the old file was neither replaced nor
        // given a second name, which equal contents alone would not prove.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_nlink, 1u);
        EXPECT_EQ(contents(folder / row.existing), "old " + row.existing);
    }

    // "photo (2).jpg" is left from the first row, so counting moves on to 3.
    Outcome third = upload("photo.jpg", {"third"});
    ASSERT_FALSE(third.failure);
    EXPECT_EQ(third.committed->name, "photo (3).jpg");
    EXPECT_EQ(contents(folder / "photo (2).jpg"), "new");
    EXPECT_EQ(contents(folder / "photo (3).jpg"), "third");
}

TEST_F(FileSink, GivesUpAfterTenThousandTakenNames) {
    place("x.bin", "original");
    const std::string original = (folder / "x.bin").string();
    // The plain name is the first candidate and the numbers start at 2, so with a limit of 10000
    // the loop adds 9999 links and no candidate is free. Hard links need only one file's data, and
    // their count can be checked afterwards.
    for (int n = 2; n <= limits::maxNameCandidates; ++n)
        ASSERT_EQ(::link(original.c_str(), (folder / ("x (" + std::to_string(n) + ").bin")).c_str()), 0);
    const auto before = entries();

    Outcome outcome = upload("x.bin", {"newcomer"});
    ASSERT_TRUE(outcome.failure);
    EXPECT_EQ(*outcome.failure, messages::tooManyNames);
    EXPECT_EQ(outcome.fdAfter, -1);
    // The listing includes hidden temporary names, so equality also shows that the refused upload
    // removed its own file.
    EXPECT_EQ(entries(), before);
    EXPECT_EQ(contents(folder / "x (10000).bin"), "original");
    EXPECT_EQ(fs::hard_link_count(folder / "x.bin"), static_cast<std::uintmax_t>(limits::maxNameCandidates));
}

// One way for the system to misbehave and the answer it must lead to. fdOpenWhenAnswered is true
// for failures that come before the close (write, attribute, file sync) and false for those where
// no file was opened or it was already closed.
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
        // The generic parameter pack lets one lambda stand in for calls with different signatures.
        // errno is set on each call, just before the -1 that makes the caller read it.
        return [error](auto...) {
            errno = error;
            return -1;
        };
    };
    // The file's own sync goes through; the folder's fails.
    const auto failFolderSync = [](int error) {
        // Both syncs go through the same call, so fstat on the descriptor is what tells the folder
        // from the file.
        return [error](int fd) {
            struct stat info {};
            ::fstat(fd, &info);
            if (!S_ISDIR(info.st_mode)) return ::fsync(fd);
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
                 // Flips on each call, so the 1st, 3rd and 5th calls fail with EINTR and the ones
                 // between store data. The writer must retry with the same bytes or the contents
                 // check fails.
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
             // At most three bytes are taken per call, so the 12 bytes of "first chunk," need four
             // writes, each going on where the last one stopped.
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
             // The descriptor really is closed before the error is reported, so the test leaks
             // none. The expected fdAfter of -1 means that the failed close is treated as having
             // released it.
             c.close = [](int fd) {
                 ::close(fd);
                 errno = EIO;
                 return -1;
             };
         },
         messages::closeFailed},
        {"temporary name lost", [](SysCalls&) {}, messages::closeFailed, false, true},
        // A drive without hard links gets the file another way (see below).
        {"link not permitted", [&](SysCalls& c) { c.link = failWith(EPERM); }, std::nullopt},
        {"link fails after a taken name",
         [](SysCalls& c) {
             // The first candidate is reported as taken and the next one meets a real error. That
             // must end the upload with a failure, since only a taken name is a reason to go on
             // counting.
             c.link = [calls = 0](const char*, const char*) mutable {
                 errno = ++calls == 1 ? EEXIST : EIO;
                 return -1;
             };
         },
         messages::linkFailed},
        {"neither link nor rename",
         [&](SysCalls& c) {
             // EPERM on the link makes the commit turn to renaming, which is refused as well, so
             // no way to the final name is left.
             c.link = failWith(EPERM);
             c.rename = failWith(EACCES);
         },
         messages::linkFailed},
        // The placeholder is the upload's own and goes with it.
        {"rename over the placeholder fails",
         [&](SysCalls& c) {
             c.link = failWith(EOPNOTSUPP);
             c.rename = [](const char*, const char*, unsigned flags) {
                 // The exclusive rename is refused as unsupported, which leads to the placeholder;
                 // the plain rename over it then fails. The empty folder checked below shows that
                 // the placeholder was removed.
                 errno = flags != 0 ? EINVAL : EIO;
                 return -1;
             };
         },
         messages::linkFailed},
        // The name is made but would not outlive a power cut: nothing may claim it was saved.
        {"folder sync fails", [&](SysCalls& c) { c.fsync = failFolderSync(EIO); }, messages::syncFailed},
        {"folder syncs unsupported", [&](SysCalls& c) { c.fsync = failFolderSync(EINVAL); }, std::nullopt},
        // The mode is a courtesy to other programs; a drive that keeps none still gets the file.
        {"mode refused", [&](SysCalls& c) { c.fchmod = failWith(EPERM); }, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        Outcome outcome;
        {
            // Each row starts again from the real calls, so no fault carries over into the next
            // one.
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
            // Neither a temporary nor a final name may remain. For a failed folder sync this means
            // that the name already made is taken back.
            EXPECT_EQ(entries(), std::vector<std::string>{});
        } else {
            ASSERT_FALSE(outcome.failure) << *outcome.failure;
            EXPECT_EQ(entries(), std::vector<std::string>{"report.pdf"});
            EXPECT_EQ(contents(folder / "report.pdf"), whole);
            // Without this the next successful row would be stored as "report (2).pdf".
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
// temporary file does. A drive without hard links can only move the temporary name, so there
// the upload fails rather than give its final name to what was planted.
TEST_F(FileSink, TheFinalNameGoesToTheFileWrittenWhateverIsAtTheTemporaryName) {
    // Sits beside the scratch folder, not in it, so a write that followed the planted link would
    // show in its contents. TearDown does not cover it, hence the removal at the end of the test.
    const fs::path outside = folder.string() + "-outside";
    std::ofstream(outside, std::ios::binary) << "outside the folder";
    enum class Swap { link, file, removed };
    struct Row {
        const char* label;
        Swap swap;
        bool hardLinks;
    };
    for (const Row& row :
         {Row{"a link planted", Swap::link, true}, Row{"a file planted", Swap::file, true},
          Row{"nothing left", Swap::removed, true}, Row{"a link planted, no hard links", Swap::link, false},
          Row{"a file planted, no hard links", Swap::file, false}}) {
        SCOPED_TRACE(row.label);
        SysCalls calls = SysCalls::real();
        // The file's fsync is the last step before the name that the seam can reach.
        calls.fsync = [&, swap = row.swap, first = true](int fd) mutable {
            // The swap happens once, at the first sync, which is the file's own; the folder's sync
            // passes straight through.
            if (!std::exchange(first, false)) return ::fsync(fd);
            fs::path temporary;
            for (const auto& entry : fs::directory_iterator(folder))
                if (entry.path().filename().string().starts_with(temporaryPrefix)) temporary = entry.path();
            if (swap == Swap::removed) {
                fs::remove(temporary);
            } else {
                // A rename keeps the inode, so the bytes written live on as "moved" while
                // something else takes the temporary name.
                fs::rename(temporary, folder / "moved");
                if (swap == Swap::link) fs::create_symlink(outside, temporary);
                if (swap == Swap::file) place(temporary.filename(), "planted");
            }
            return ::fsync(fd);
        };
        if (!row.hardLinks)
            calls.link = [](const char*, const char*) {
                errno = EPERM;
                return -1;
            };
        Outcome outcome;
        {
            SysCallsOverride scripted(calls);
            outcome = upload("photo.jpg", {"written"});
        }
        EXPECT_EQ(outcome.fdAfter, -1);
        EXPECT_EQ(contents(outside), "outside the folder");
        // With the file removed nothing is left. Without hard links "moved" remains, and the
        // listing shows that the planted entry went when the temporary name was released.
        if (row.swap == Swap::removed || !row.hardLinks) {
            ASSERT_TRUE(outcome.failure);
            EXPECT_EQ(*outcome.failure, messages::linkFailed);
            EXPECT_EQ(entries(), row.swap == Swap::removed ? std::vector<std::string>{}
                                                           : std::vector<std::string>{"moved"});
            // Does nothing when the name is absent, as in the row where the file was removed.
            fs::remove(folder / "moved");
            continue;
        }
        ASSERT_FALSE(outcome.failure) << *outcome.failure;
        EXPECT_EQ(outcome.committed->name, "photo.jpg");
        EXPECT_FALSE(fs::is_symlink(folder / "photo.jpg"));
        EXPECT_EQ(contents(folder / "photo.jpg"), "written");
        // A size of 0 asks only for the attribute's length, so no buffer is needed.
        EXPECT_GT(::getxattr((folder / "photo.jpg").c_str(), quarantineAttribute, nullptr, 0), 0);
        // Both names lead to the file that was written: "moved" by the rename and "photo.jpg" by
        // the commit. What was planted is gone.
        EXPECT_EQ(entries(), (std::vector<std::string>{"moved", "photo.jpg"}));
        fs::remove(folder / "moved");
        fs::remove(folder / "photo.jpg");
    }
    fs::remove(outside);
}

// What a power cut after the answer must find: the stamp, the mode and the bytes synced before
// the name is made, the temporary name gone and the folder synced after it, all before
// commitFile returns (the answer follows it).
TEST_F(FileSink, CommitsInAnOrderThatSurvivesAPowerCut) {
    std::vector<std::string> log;
    // Must be asked before the real call runs, because after a close the descriptor can no longer
    // be examined.
    auto kind = [](int fd) {
        struct stat info {};
        ::fstat(fd, &info);
        return S_ISDIR(info.st_mode) ? "folder" : "file";
    };
    SysCalls real = SysCalls::real();
    SysCalls calls = real;
    calls.fsetxattr = [&](int fd, const char* name, const void* value, std::size_t size, int flags) {
        log.push_back("stamp");
        return real.fsetxattr(fd, name, value, size, flags);
    };
    calls.fchmod = [&](int fd, mode_t mode) {
        log.push_back("mode " + std::to_string(mode));
        return real.fchmod(fd, mode);
    };
    calls.fsync = [&](int fd) {
        log.push_back(std::string("sync ") + kind(fd));
        return real.fsync(fd);
    };
    calls.close = [&](int fd) {
        log.push_back(std::string("close ") + kind(fd));
        return real.close(fd);
    };
    calls.link = [&](const char* from, const char* to) {
        log.push_back("link " + fs::path(to).filename().string());
        return real.link(from, to);
    };
    calls.unlink = [&](const char* path) {
        log.push_back(fs::path(path).filename().string().starts_with(temporaryPrefix) ? "unlink temporary"
                                                                                      : "unlink other");
        return real.unlink(path);
    };
    calls.open = [&](const char* path, int flags, mode_t mode) {
        // Only opening a folder is logged, so any other file the commit opens leaves the expected
        // list unchanged.
        if (flags & O_DIRECTORY) log.push_back("open folder");
        return real.open(path, flags, mode);
    };

    // Creating and writing happen before the override is in force, so the log starts with the
    // commit's first step.
    auto created = createTemporaryFile(folder.string());
    ASSERT_TRUE(created);
    std::optional<std::string> temporary = created->path;
    ASSERT_FALSE(writeChunk(created->fd, bytes("photo")));
    // Starts as a failure, so the check after the block can pass only on what commitFile returned.
    Result<CommittedFile> committed = DiskError::linkFailed;
    {
        SysCallsOverride scripted(calls);
        committed = commitFile(created->fd, temporary, folder.string(), "photo.jpg", stamp);
    }
    ASSERT_TRUE(committed);
    // umask can be read only by setting it, so it is set to 022 for a moment and the old value put
    // back.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    // With a mask of 022 this is 0644. The log holds it in decimal, as "mode 420", because
    // std::to_string is used on both sides.
    const mode_t mode = 0666 & ~mask;
    EXPECT_EQ(newFileMode(), mode);
    EXPECT_EQ(log, (std::vector<std::string>{"stamp", "mode " + std::to_string(mode), "sync file",
                                             "close file", "link photo.jpg", "unlink temporary",
                                             "open folder", "sync folder", "close folder"}));
    // commitFile empties the caller's name once the file has its final one, so a later release has
    // nothing to delete.
    EXPECT_FALSE(temporary);
    EXPECT_EQ(entries(), std::vector<std::string>{"photo.jpg"});
    EXPECT_EQ(fs::hard_link_count(folder / "photo.jpg"), 1u);
    struct stat info {};
    ASSERT_EQ(::stat((folder / "photo.jpg").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode);
}

// Drives without hard links, as the kernel reports them: FAT and SMB refuse the link (EPERM,
// EOPNOTSUPP) and rename with RENAME_NOREPLACE; FUSE drives such as exFAT refuse the link from
// /proc (EXDEV) and the flag (EINVAL). Each stores the file by name, never over another, under the
// names FAT's family holds; the real exFAT, tmpfs and ramfs run in the fault tests.
TEST_F(FileSink, DrivesWithoutHardLinksStoreWithoutReplacing) {
    // linkError makes the commit give up hard links; noReplaceError then decides whether it can
    // rename exclusively or must first claim the name with a placeholder.
    struct Row {
        const char* label;
        int linkError;
        int noReplaceError; // 0: RENAME_NOREPLACE works
    };
    const Row rows[] = {
        {"FAT: no links", EPERM, 0},
        {"network share: no links", EOPNOTSUPP, 0},
        {"FUSE: no links, no exclusive rename", EXDEV, EINVAL},
        {"old kernel: no renameat2", EPERM, ENOSYS},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        std::vector<std::string> renames;
        SysCalls calls = SysCalls::real();
        calls.link = [&](const char*, const char*) {
            errno = row.linkError;
            return -1;
        };
        // The capture copies the real rename before the assignment replaces it, so the lambda does
        // not call itself. Flags other than 0 are logged as exclusive, and a plain rename as over.
        calls.rename = [&, real = calls.rename](const char* from, const char* to, unsigned flags) {
            renames.push_back(fs::path(to).filename().string() + (flags ? " exclusive" : " over"));
            if (flags != 0 && row.noReplaceError != 0) {
                errno = row.noReplaceError;
                return -1;
            }
            return real(from, to, flags);
        };
        place("photo.jpg", "old");
        {
            SysCallsOverride scripted(calls);
            EXPECT_EQ(storedAs("photo.jpg", "new"), "photo (2).jpg");
            EXPECT_EQ(storedAs("a?b*<c>|\"d\".", "odd"), "a？b＊＜c＞｜＂d＂．");
        }
        EXPECT_EQ(contents(folder / "photo.jpg"), "old");
        EXPECT_EQ(contents(folder / "photo (2).jpg"), "new");
        EXPECT_EQ(contents(folder / "a？b＊＜c＞｜＂d＂．"), "odd");
        EXPECT_EQ(entries(),
                  (std::vector<std::string>{"a？b＊＜c＞｜＂d＂．", "photo (2).jpg", "photo.jpg"}));
        // Where exclusive renames work, "photo.jpg" is found taken and "photo (2).jpg" is tried
        // the same way. Where they do not, the first refusal switches that upload to placeholders,
        // so its one further rename goes over "photo (2).jpg". The next upload starts again with
        // an exclusive attempt.
        if (row.noReplaceError == 0)
            EXPECT_EQ(renames, (std::vector<std::string>{"photo.jpg exclusive", "photo (2).jpg exclusive",
                                                         "a？b＊＜c＞｜＂d＂． exclusive"}));
        else
            EXPECT_EQ(renames, (std::vector<std::string>{"photo.jpg exclusive", "photo (2).jpg over",
                                                         "a？b＊＜c＞｜＂d＂． exclusive",
                                                         "a？b＊＜c＞｜＂d＂． over"}));
        for (const auto& name : entries())
            fs::remove(folder / name);
    }
}

// A drive that links but refuses some characters in names (FAT's rules on a share, NTFS in its
// Windows mode): the file is stored under the nearest name it holds, never refused after the body.
TEST_F(FileSink, ANameTheDriveRefusesIsStoredUnderTheNearestItHolds) {
    struct Row {
        const char* label;
        int error;
    };
    for (const Row& row : {Row{"FAT's answer", EINVAL}, Row{"a FUSE drive's answer", ENOENT}}) {
        SCOPED_TRACE(row.label);
        SysCalls calls = SysCalls::real();
        calls.link = [&, real = calls.link](const char* from, const char* to) {
            // Searches the whole path, which works as long as the scratch folder's own path has
            // neither character.
            if (std::string_view(to).find_first_of("?*") != std::string_view::npos) {
                errno = row.error;
                return -1;
            }
            return real(from, to);
        };
        SysCallsOverride scripted(calls);
        EXPECT_EQ(storedAs("why?.txt", "1"), "why？.txt");
        // Numbering applies to the replaced name: the full-width form is already taken by the
        // first upload, so the second gets a 2.
        EXPECT_EQ(storedAs("why?.txt", "2"), "why？ (2).txt");
        // A name the drive holds is never changed.
        EXPECT_EQ(storedAs("plain.txt", "3"), "plain.txt");
        EXPECT_EQ(entries(), (std::vector<std::string>{"plain.txt", "why？ (2).txt", "why？.txt"}));
        for (const auto& name : entries())
            fs::remove(folder / name);
    }
    // A folder gone is not a name refused: it fails once the nearest name fails too.
    SysCalls gone = SysCalls::real();
    // Only the link fails here; rename still works. The empty folder therefore also shows that
    // ENOENT does not send the commit down the renaming path meant for drives without hard links.
    gone.link = [](const char*, const char*) {
        errno = ENOENT;
        return -1;
    };
    SysCallsOverride scripted(gone);
    Outcome outcome = upload("why?.txt", {"1"});
    ASSERT_TRUE(outcome.failure);
    EXPECT_EQ(*outcome.failure, messages::linkFailed);
    EXPECT_EQ(entries(), std::vector<std::string>{});
}

TEST(DriveSafeName, GivesFullWidthFormsOfWhatFatRefuses) {
    // Dots and spaces are replaced only at the end of a name, and there as a whole run: "name. ."
    // changes in all three places, while "a..b" and the space in "照片 1.jpg" stay.
    const std::pair<std::string_view, std::string_view> rows[] = {
        {"photo.jpg", "photo.jpg"}, {"照片 1.jpg", "照片 1.jpg"},
        {"a?b*.txt", "a？b＊.txt"}, {"<x>|\"y\"", "＜x＞｜＂y＂"},
        {"a\\b:c/d", "a＼b：c／d"}, {"name.", "name．"},
        {"name. .", "name．　．"},  {"a..b", "a..b"},
    };
    for (const auto& [name, safe] : rows)
        EXPECT_EQ(driveSafeName(name), safe) << name;
}

// The room a body needs, judged from what the folder's file system reports, before any byte.
TEST(CheckRoom, RefusesWhatCannotFitAndSaysTheSizes) {
    // type is what statfs reports for the file system and the block counts are what statvfs
    // reports. message is compared only when a refusal is expected.
    struct Row {
        const char* label;
        long type;
        std::uint64_t blocks, available; // in 4096-byte blocks
        std::int64_t size;
        std::optional<NoRoom> expected;
        std::string_view message;
    };
    const std::int64_t gib = 1LL << 30;
    // In the first two refusals the room needed is the size, 65536 and a 128th of the size:
    // 3200000000 adds 25000000, and 1 MiB adds 8192. The second has 256 free blocks of 4096 bytes,
    // exactly its 1 MiB body, so only the margin refuses it. The FAT32 message gives exact bytes,
    // since rounded figures for 4294967296 and 4294967295 would read the same.
    const Row rows[] = {
        {"plenty", 0xEF53, 1 << 20, 1 << 19, 100 << 20, std::nullopt, ""},
        // 1.1 GB free for a 3 GB file (more than one upload may carry; the sizes are what count).
        {"too little", 0xEF53, 1 << 20, 268554, 3'200'000'000,
         NoRoom{NoRoom::Kind::space, 3'200'000'000 + 65536 + 25'000'000, 268554LL * 4096},
         "电脑磁盘空间不足：需要 3.2 GB，剩余 1.1 GB"},
        {"the margin counts", 0xEF53, 1 << 20, 256, 1 << 20,
         NoRoom{NoRoom::Kind::space, (1 << 20) + 65536 + 8192, 1 << 20},
         "电脑磁盘空间不足：需要 1.1 MB，剩余 1 MB"},
        {"an empty file on a full drive", 0xEF53, 1 << 20, 0, 0, NoRoom{NoRoom::Kind::space, 65536, 0},
         "电脑磁盘空间不足：需要 65.5 KB，剩余 0 字节"},
        // ramfs and some network mounts count nothing: only the write can tell.
        {"space not counted", 0x858458f6, 0, 0, gib, std::nullopt, ""},
        {"FAT32 holds 4 GiB - 1", 0x4d44, 1 << 30, 1 << 30, 4 * gib,
         NoRoom{NoRoom::Kind::fileSize, 4 * gib, 4 * gib - 1},
         "电脑磁盘存不下这么大的单个文件：文件 4294967296 字节，这个磁盘最多 4294967295 字节"},
        {"FAT32 below its limit", 0x4d44, 1 << 30, 1 << 30, 4 * gib - 1, std::nullopt, ""},
        {"exFAT has no such limit", 0x2011BAB0, 1 << 30, 1 << 30, 4 * gib, std::nullopt, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        SysCalls calls = SysCalls::real();
        // Both queries are answered from the row, so the path passed to checkRoom need not exist.
        calls.statfs = [&](const char*, struct statfs* info) {
            *info = {};
            info->f_type = row.type;
            return 0;
        };
        calls.statvfs = [&](const char*, struct statvfs* info) {
            *info = {};
            info->f_frsize = info->f_bsize = 4096;
            info->f_blocks = row.blocks;
            info->f_bavail = info->f_bfree = row.available;
            return 0;
        };
        SysCallsOverride scripted(calls);
        auto noRoom = checkRoom("/anywhere", row.size);
        EXPECT_EQ(noRoom, row.expected);
        if (noRoom) {
            EXPECT_EQ(noRoomMessage(Language::simplifiedChinese, *noRoom), row.message);
        }
        // No available blocks mean a full drive only where the total is not 0. A file system that
        // counts nothing reports 0 for both and stays usable.
        EXPECT_EQ(driveState("/anywhere"),
                  row.available == 0 && row.blocks != 0 ? DriveState::full : DriveState::usable);
    }
    SysCalls failing = SysCalls::real();
    // When the room cannot be found out, checkRoom refuses nothing and leaves the verdict to the
    // later steps.
    failing.statvfs = [](const char*, struct statvfs*) {
        errno = ENOENT;
        return -1;
    };
    SysCallsOverride scripted(failing);
    EXPECT_EQ(checkRoom("/gone", 1), std::nullopt);
}

TEST(ReceivedFile, IsNewAndDatedNow) {
    auto before = std::chrono::system_clock::now();
    // Both calls get the same arguments, so only the generated id can tell the two records apart.
    // Its 36 characters are the length of a UUID in text form, 32 digits and 4 hyphens.
    ReceivedFile first = receivedNow("/r/a.txt", 42, "192.168.1.7", "row-1");
    ReceivedFile second = receivedNow("/r/a.txt", 42, "192.168.1.7", "row-1");
    auto after = std::chrono::system_clock::now();
    EXPECT_EQ(first.id.size(), 36u);
    EXPECT_NE(first.id, second.id);
    EXPECT_EQ(first.path, "/r/a.txt");
    EXPECT_EQ(first.size, 42);
    EXPECT_EQ(first.peer, "192.168.1.7");
    // The clock is read before and after the calls, so the date is bounded without assuming an
    // exact time.
    EXPECT_GE(first.date, before);
    EXPECT_LE(first.date, after);
}

} // namespace
} // namespace quindle
