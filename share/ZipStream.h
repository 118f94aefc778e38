#pragma once

#include "net/Result.h"
#include "net/UniqueFd.h"
#include "share/FileState.h"
#include "share/ZipLayout.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

struct archive;
struct archive_entry;

namespace quindle {

// A folder as a zip archive, made piece by piece as the reader asks for it, so that memory
// stays bounded whatever the folder holds and however slowly the pieces are taken. Entries are
// named relative to the folder; files are stored, in Zip64 form where their size needs it;
// symbolic links are stored as links. No link is ever followed and the walk never climbs
// above the folder, so nothing outside it is read. Names that are not UTF-8 are stored as
// readableName() gives them, '\\' as U+FF3C, and every name as the writer composes it (NFC):
// a name whose stored form another name of its folder already has takes " (2)", " (3)" …, so
// no entry hides another when the archive is unpacked. An entry whose path the format cannot
// hold (past 65,535 bytes), or past what the walk may hold in memory (ShareLimits.h), is left
// out with all it holds. Every folder is opened relative to its parent, so depth is bounded
// by the length of the stored path only.
class ZipStream {
public:
    // An error when the path is not a folder that can be read (a link to one is not).
    static Result<std::unique_ptr<ZipStream>> open(const std::string& folder);
    // The same over a folder already opened for reading, which the stream then owns.
    static Result<std::unique_ptr<ZipStream>> open(UniqueFd folder);
    // The same, with the archive's exact length worked out first by a walk of the folder that
    // reads no data. With more than maxEntries entries, or when that walk fails, the length
    // stays unknown and the archive is made as open() makes it. With a length, the archive keeps
    // to what the walk found: an entry that vanished, appeared, or changed its kind, name or
    // size since then fails it, and so would any difference from the length, so no archive of
    // another length ever comes out whole.
    static Result<std::unique_ptr<ZipStream>> openSized(UniqueFd folder, std::size_t maxEntries);
    // Whether ZipLayout's length is exactly what the libarchive linked in writes, tried on a
    // small archive made in memory (files, an empty one, an empty folder, a long and a
    // non-ASCII name, a link). Where a libarchive of another layout differs, openSized() must
    // not be used: every archive it promised a length for would fail on its last piece.
    static bool layoutMatchesWriter();
    ~ZipStream();
    ZipStream(const ZipStream&) = delete;
    ZipStream& operator=(const ZipStream&) = delete;

    // Appends the next piece of the archive to out: some bytes, unless finished() already holds.
    // A piece stays near sendPieceSize. An error means the archive cannot be completed, for
    // example because a file shrank while it was being read, or descriptors or memory ran out.
    std::error_code next(std::string& out);
    bool finished() const { return finished_; }
    // The archive's length in bytes, when openSized() worked it out.
    std::optional<std::uint64_t> length() const { return length_; }
    // Entries left out so far (a folder left out counts once, with all it holds): those that
    // cannot be read or stored, and those past the limits above.
    std::uint64_t skipped() const { return skipped_; }

    struct Entry {
        std::string name;   // as the folder holds it
        std::string stored; // as the archive names it: UTF-8, unique in its folder
    };

private:
    // A folder being walked. Only the deepest one is open: its path from the top is kept
    // as names instead, so a deep tree needs no descriptor per level, and its stored path as
    // a length of path_, so no level holds a copy of the path above it.
    struct Level {
        std::string name;          // in its parent, empty for the top folder
        std::size_t pathBytes = 0; // of path_ while it is the deepest: its stored path with '/'
        std::size_t listingBytes = 0;
        std::vector<Entry> entries;
        std::size_t next = 0;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
    };

    // An entry as the walk before the archive found it: its path's and data's bytes as the
    // folder gives them, before libarchive stores them.
    struct Planned {
        ZipLayoutEntry layout;
        std::size_t pathHash = 0;
        bool operator==(const Planned&) const = default;
    };

    ZipStream() = default;
    static Result<std::unique_ptr<ZipStream>> begin(UniqueFd folder);
    std::error_code startArchive();
    std::error_code survey(std::size_t maxEntries);
    std::error_code keepToPlan(const Planned& entry);
    std::error_code measureHeader(archive_entry* header, ZipLayoutEntry entry);
    std::error_code step();
    std::error_code addEntry(const Entry& entry);
    std::error_code reopenLevel(int below);
    void popLevel();
    Result<std::vector<Entry>> listLevel(int fd, std::size_t& listingBytes);
    std::error_code skip(int number);
    int folderFd() const;
    std::error_code readFile();
    std::error_code nextOfDirectory();
    std::error_code archiveError();
    static long write(archive*, void* client, const void* buffer, std::size_t length);

    archive* archive_ = nullptr;
    std::string* out_ = nullptr;
    UniqueFd top_;
    UniqueFd deepest_; // the folder of levels_.back() when that is not the top one
    std::vector<Level> levels_;
    std::string path_;               // stored path of the deepest folder below the top, with '/'
    std::size_t listedBytes_ = 0;    // of the levels' listings, held at once
    std::size_t directoryBytes_ = 0; // the central directory's share of the entries written
    std::uint64_t skipped_ = 0;
    // The central directory once the archive is closed, while it is handed out.
    std::optional<std::string> directory_;
    std::size_t directoryTaken_ = 0;
    UniqueFd file_;
    FileState fileState_; // of file_ as its header describes it
    std::uint64_t remaining_ = 0;
    std::vector<char> buffer_;
    bool finished_ = false;
    bool surveying_ = false; // walking for the plan: entries are recorded, nothing is written
    std::vector<Planned> plan_;
    ZipLayout layout_;        // of the plan, as the walk finds it
    std::size_t planned_ = 0; // entries of the plan already in the archive
    std::optional<std::uint64_t> length_;
    std::uint64_t written_ = 0;
};

} // namespace quindle
