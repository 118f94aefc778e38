#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

struct archive;

namespace quindle {

// A folder as a zip archive, made piece by piece as the reader asks for it, so that memory
// stays bounded whatever the folder holds and however slowly the pieces are taken. Entries are
// named relative to the folder; files are stored, in Zip64 form where their size needs it;
// symbolic links are stored as links. No link is ever followed, so nothing outside the
// folder is read.
class ZipStream {
public:
    // Null with error set when the path is not a folder that can be read (a link to one is not).
    static std::unique_ptr<ZipStream> open(const std::string& folder, std::error_code& error);
    ~ZipStream();
    ZipStream(const ZipStream&) = delete;
    ZipStream& operator=(const ZipStream&) = delete;

    // Appends the next piece of the archive to out: some bytes, unless finished() already holds.
    // A piece stays near sendPieceSize. An error means the archive cannot be completed, for
    // example because a file shrank while it was being read.
    std::error_code next(std::string& out);
    bool finished() const { return finished_; }

private:
    struct Level {
        int fd = -1;
        std::string path; // relative to the folder, with a final '/', empty for the folder itself
        std::vector<std::string> names;
        std::size_t next = 0;
    };

    ZipStream() = default;
    std::error_code step();
    std::error_code addEntry(Level& level, const std::string& name);
    std::error_code readFile();
    std::error_code archiveError();
    void closeFile();
    static long write(archive*, void* client, const void* buffer, std::size_t length);

    archive* archive_ = nullptr;
    std::string* out_ = nullptr;
    std::vector<Level> levels_;
    int file_ = -1;
    std::uint64_t remaining_ = 0;
    std::vector<char> buffer_;
    bool finished_ = false;
};

} // namespace quindle
