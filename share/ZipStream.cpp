#include "share/ZipStream.h"

#include "upload/Limits.h"

#include <archive.h>
#include <archive_entry.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <locale.h>

namespace quindle {

namespace {

std::error_code lastError() {
    return {errno, std::generic_category()};
}

// libarchive converts names and link targets through the thread's locale; they are UTF-8
// whatever locale the process runs in (under "C" a non-ASCII link target would be lost).
class Utf8Locale {
public:
    Utf8Locale() {
        static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
        if (utf8 != locale_t{}) previous_ = uselocale(utf8);
    }
    ~Utf8Locale() {
        if (previous_ != locale_t{}) uselocale(previous_);
    }
    Utf8Locale(const Utf8Locale&) = delete;
    Utf8Locale& operator=(const Utf8Locale&) = delete;

private:
    locale_t previous_{};
};

// Names of the folder's entries in byte order; the descriptor stays open for the caller.
std::vector<std::string> listFolder(int fd, std::error_code& error) {
    std::vector<std::string> names;
    int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    DIR* stream = copy >= 0 ? fdopendir(copy) : nullptr;
    if (stream == nullptr) {
        error = lastError();
        if (copy >= 0) ::close(copy);
        return names;
    }
    while (dirent* entry = readdir(stream)) {
        std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    closedir(stream);
    std::sort(names.begin(), names.end());
    return names;
}

void setTimes(archive_entry* entry, const struct stat& info) {
    archive_entry_set_mtime(entry, info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
}

} // namespace

std::unique_ptr<ZipStream> ZipStream::open(const std::string& folder, std::error_code& error) {
    Utf8Locale utf8;
    error.clear();
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        error = lastError();
        return nullptr;
    }
    std::unique_ptr<ZipStream> stream(new ZipStream);
    Level root;
    root.fd = fd;
    root.names = listFolder(fd, error);
    stream->levels_.push_back(std::move(root));
    if (error) return nullptr;

    stream->buffer_.resize(limits::sendPieceSize);
    archive* writer = archive_write_new();
    stream->archive_ = writer;
    // Unblocked output: every byte the writer makes reaches the piece being built at once.
    if (writer == nullptr || archive_write_set_format_zip(writer) != ARCHIVE_OK ||
        archive_write_zip_set_compression_store(writer) != ARCHIVE_OK ||
        archive_write_set_options(writer, "zip:hdrcharset=UTF-8") < ARCHIVE_WARN ||
        archive_write_set_bytes_per_block(writer, 0) != ARCHIVE_OK ||
        archive_write_set_bytes_in_last_block(writer, 1) != ARCHIVE_OK ||
        archive_write_open(writer, stream.get(), nullptr, &ZipStream::write, nullptr) != ARCHIVE_OK) {
        error =
            writer != nullptr ? stream->archiveError() : std::make_error_code(std::errc::not_enough_memory);
        return nullptr;
    }
    return stream;
}

ZipStream::~ZipStream() {
    Utf8Locale utf8;
    closeFile();
    for (Level& level : levels_)
        if (level.fd >= 0) ::close(level.fd);
    // Freed without closing: an unfinished archive writes nothing more.
    if (archive_ != nullptr) {
        out_ = nullptr;
        archive_write_free(archive_);
    }
}

long ZipStream::write(archive*, void* client, const void* buffer, std::size_t length) {
    auto* self = static_cast<ZipStream*>(client);
    if (self->out_ != nullptr) self->out_->append(static_cast<const char*>(buffer), length);
    return static_cast<long>(length);
}

std::error_code ZipStream::archiveError() {
    int number = archive_errno(archive_);
    return {number > 0 ? number : EIO, std::generic_category()};
}

void ZipStream::closeFile() {
    if (file_ >= 0) ::close(file_);
    file_ = -1;
}

std::error_code ZipStream::next(std::string& out) {
    if (finished_) return {};
    Utf8Locale utf8;
    out_ = &out;
    const std::size_t start = out.size();
    std::error_code error;
    // Entries without data make only a few bytes each; a piece gathers many of them.
    while (!error && !finished_ && out.size() - start < limits::sendPieceSize / 2)
        error = step();
    out_ = nullptr;
    return error;
}

std::error_code ZipStream::step() {
    if (file_ >= 0) return readFile();
    if (levels_.empty()) {
        if (archive_write_close(archive_) != ARCHIVE_OK) return archiveError();
        finished_ = true;
        return {};
    }
    Level& level = levels_.back();
    if (level.next == level.names.size()) {
        ::close(level.fd);
        levels_.pop_back();
        return {};
    }
    std::string name = level.names[level.next++];
    return addEntry(level, name);
}

// An entry that vanished or cannot be opened since the folder was listed is left out: the
// rest of the folder is still worth having.
std::error_code ZipStream::addEntry(Level& level, const std::string& name) {
    struct stat info;
    if (fstatat(level.fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return {};
    std::string path = level.path + name;
    std::unique_ptr<archive_entry, void (*)(archive_entry*)> entry(archive_entry_new(), archive_entry_free);
    if (!entry) return std::make_error_code(std::errc::not_enough_memory);
    Level child;
    if (S_ISDIR(info.st_mode)) {
        child.fd = openat(level.fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child.fd < 0) return {};
        std::error_code listError;
        child.names = listFolder(child.fd, listError);
        child.path = path + "/";
        if (fstat(child.fd, &info) != 0 || listError) {
            ::close(child.fd);
            return {};
        }
        archive_entry_set_filetype(entry.get(), AE_IFDIR);
        archive_entry_update_pathname_utf8(entry.get(), child.path.c_str());
    } else if (S_ISLNK(info.st_mode)) {
        std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
        ssize_t length = readlinkat(level.fd, name.c_str(), target.data(), target.size());
        if (length < 0 || static_cast<std::size_t>(length) >= target.size()) return {};
        target.resize(static_cast<std::size_t>(length));
        archive_entry_set_filetype(entry.get(), AE_IFLNK);
        archive_entry_update_pathname_utf8(entry.get(), path.c_str());
        archive_entry_update_symlink_utf8(entry.get(), target.c_str());
    } else if (S_ISREG(info.st_mode)) {
        // Non-blocking, so that a file swapped for a FIFO meanwhile cannot stall the queue.
        file_ = openat(level.fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (file_ < 0) return {};
        if (fstat(file_, &info) != 0 || !S_ISREG(info.st_mode)) {
            closeFile();
            return {};
        }
        remaining_ = static_cast<std::uint64_t>(info.st_size);
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_size(entry.get(), info.st_size);
        archive_entry_update_pathname_utf8(entry.get(), path.c_str());
    } else {
        return {};
    }
    archive_entry_set_perm(entry.get(), info.st_mode & 07777);
    setTimes(entry.get(), info);
    if (archive_write_header(archive_, entry.get()) < ARCHIVE_WARN) {
        closeFile();
        if (child.fd >= 0) ::close(child.fd);
        return archiveError();
    }
    if (child.fd >= 0) levels_.push_back(std::move(child));
    if (file_ >= 0 && remaining_ == 0) {
        closeFile();
        if (archive_write_finish_entry(archive_) < ARCHIVE_WARN) return archiveError();
    }
    return {};
}

std::error_code ZipStream::readFile() {
    std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, buffer_.size()));
    ssize_t count;
    do {
        count = ::read(file_, buffer_.data(), wanted);
    } while (count < 0 && errno == EINTR);
    if (count < 0) return lastError();
    // The header already promised the size it had when it was opened.
    if (count == 0) return std::make_error_code(std::errc::io_error);
    if (archive_write_data(archive_, buffer_.data(), static_cast<std::size_t>(count)) != count)
        return archiveError();
    remaining_ -= static_cast<std::uint64_t>(count);
    if (remaining_ == 0) {
        closeFile();
        if (archive_write_finish_entry(archive_) < ARCHIVE_WARN) return archiveError();
    }
    return {};
}

} // namespace quindle
