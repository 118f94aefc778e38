/*
 * Tests three file helpers: listing a folder through an open descriptor, claiming the first free
 * variant of a file name, and telling whether two stat results mean one file. The listing and
 * identity tests work on real files in scratch folders of their own, which they remove at the end.
 * The name test touches no disk: a callback plays the file system and decides the fate of each
 * candidate.
 */
#include "files/FolderEntries.h"
#include "files/FreeName.h"
#include "files/SameFile.h"
#include "net/UniqueFd.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace quindle {
namespace {

namespace fs = std::filesystem;

// Drains the entries up to the null that ends them, copying each name, and sorts the copies
// because a folder yields its names in no set order.
std::vector<std::string> listed(FolderEntries& entries) {
    std::vector<std::string> names;
    while (const char* name = entries.next())
        names.emplace_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

TEST(FolderEntries, ListsEveryNameButTheFolderLinksAndTellsWhyItCannotList) {
    const fs::path folder = test::makeScratchFolder("entries", QUINDLE_TEST_BINARY_DIR);
    ASSERT_FALSE(folder.empty());
    std::ofstream(folder / "a.txt") << "a";
    // Begins with the parent link's two dots, so a filter that looked only at the start of a name
    // would lose it.
    std::ofstream(folder / "..x") << "x";
    fs::create_directory(folder / "sub");
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(fd);
    {
        FolderEntries entries(fd.get());
        EXPECT_EQ(listed(entries), (std::vector<std::string>{"..x", "a.txt", "sub"}));
        EXPECT_EQ(entries.error(), 0);
        EXPECT_EQ(entries.next(), nullptr) << "the end stays the end";
    }
    // The caller's descriptor outlives the listing.
    struct stat info;
    // fstat would fail with EBADF had the listing closed the descriptor it was given.
    EXPECT_EQ(::fstat(fd.get(), &info), 0);

    UniqueFd file(::open((folder / "a.txt").c_str(), O_RDONLY | O_CLOEXEC));
    // The error is there before the first call of next.
    FolderEntries ofFile(file.get());
    EXPECT_EQ(ofFile.error(), ENOTDIR);
    EXPECT_EQ(ofFile.next(), nullptr);
    FolderEntries ofNothing(-1);
    EXPECT_EQ(ofNothing.error(), EBADF);
    EXPECT_EQ(ofNothing.next(), nullptr);
    fs::remove_all(folder);
}

TEST(FreeName, OffersCandidatesInTurnUntilOneIsNotTaken) {
    struct Case {
        const char* label;
        int takenBefore; // candidates 1 … takenBefore are taken
        int refusedAt;   // 0: none refused
        int most;
        NameClaim claim;
        const char* name;
    };
    const Case cases[] = {
        {"the name itself is free", 0, 0, 5, NameClaim::claimed, "a.txt"},
        {"the third is the first free", 2, 0, 5, NameClaim::claimed, "a (3).txt"},
        {"the last allowed is free", 4, 0, 5, NameClaim::claimed, "a (5).txt"},
        {"all taken", 5, 0, 5, NameClaim::taken, "a (5).txt"},
        {"a refusal ends the offers", 1, 2, 5, NameClaim::refused, "a (2).txt"},
    };
    for (const Case& c : cases) {
        int offered = 0;
        FreeName got = claimFreeName("a.txt", c.most, [&](const std::string& name) {
            // The increment makes the count start at 1 for the plain name, and the two lines below
            // rely on it having run.
            EXPECT_EQ(name, candidateName("a.txt", ++offered)) << c.label;
            if (offered == c.refusedAt) return NameClaim::refused;
            return offered <= c.takenBefore ? NameClaim::taken : NameClaim::claimed;
        });
        EXPECT_EQ(got.claim, c.claim) << c.label;
        EXPECT_EQ(got.name, c.name) << c.label;
        // One offer follows the taken ones, capped at most: 2 taken gives 3 offers, 5 taken of 5
        // gives min(5, 6) = 5, and a refusal at 2 gives 2.
        EXPECT_EQ(offered, std::min(c.most, std::max(c.takenBefore, c.refusedAt - 1) + 1)) << c.label;
    }
}

TEST(SameFile, ALinkIsTheSameFileACopyIsNot) {
    const fs::path folder = test::makeScratchFolder("same", QUINDLE_TEST_BINARY_DIR);
    ASSERT_FALSE(folder.empty());
    std::ofstream(folder / "one") << "1";
    fs::create_hard_link(folder / "one", folder / "link");
    fs::copy_file(folder / "one", folder / "copy");
    struct stat one, link, copy;
    ASSERT_EQ(::lstat((folder / "one").c_str(), &one), 0);
    ASSERT_EQ(::lstat((folder / "link").c_str(), &link), 0);
    ASSERT_EQ(::lstat((folder / "copy").c_str(), &copy), 0);
    EXPECT_TRUE(isSameFile(one, link));
    EXPECT_FALSE(isSameFile(one, copy));
    EXPECT_TRUE(isSameFile(one, one.st_dev, one.st_ino));
    // Inode numbers are unique only within one file system, so an equal inode on another device
    // must not match.
    EXPECT_FALSE(isSameFile(one, one.st_dev + 1, one.st_ino));
    fs::remove_all(folder);
}

} // namespace
} // namespace quindle
