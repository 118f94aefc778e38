#include "share/ZipStream.h"

#include "files/FileName.h"
#include "files/FolderEntries.h"
#include "files/FreeName.h"
#include "files/SameFile.h"
#include "files/Shortage.h"
#include "http/Decoding.h"
#include "share/ShareLimits.h"
#include "share/SharedItem.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <functional>
#include <limits>
#include <locale.h>
#include <set>

namespace quindle {

namespace {

std::error_code errorOf(int number) {
    return {number, std::generic_category()};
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

// What an entry of a listing holds in memory, near enough: its name, the stored form, and the
// entry itself.
std::size_t listingCost(std::string_view name) {
    return sizeof(ZipStream::Entry) + 3 * name.size();
}

// The names of a folder's entries in byte order, as many as fit in budget bytes of listing
// (the first the folder gives, so two walks of the same folder keep the same ones); left
// counts those that did not fit. The descriptor stays open for the caller.
struct Listing {
    std::vector<std::string> names;
    std::size_t bytes = 0;
    std::uint64_t left = 0;
};

Result<Listing> listFolder(int fd, std::size_t budget) {
    Listing listing;
    FolderEntries entries(fd);
    while (const char* entry = entries.next()) {
        const std::string_view name = entry;
        const std::size_t cost = listingCost(name);
        if (listing.left == 0 && listing.bytes + cost <= budget) {
            listing.names.emplace_back(name);
            listing.bytes += cost;
        } else {
            ++listing.left;
        }
    }
    if (entries.error() != 0) return errorOf(entries.error());
    std::sort(listing.names.begin(), listing.names.end());
    return listing;
}

// A name as the zip writer stores it: libarchive composes a UTF-8 name (NFC) on its way in, so
// "e" + U+0301 and U+00E9 would both come out as U+00E9. Read back from an entry, it is exactly
// what the writer will take.
std::string writerName(archive_entry* scratch, const std::string& name) {
    if (std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return name;
    if (archive_entry_update_pathname_utf8(scratch, name.c_str()) == 0) return name;
    const char* stored = archive_entry_pathname(scratch);
    return stored != nullptr ? std::string(stored) : name;
}

// A name as the archive can hold it: readable UTF-8, and without '\\', which many unzip
// programs take for a folder separator (a file named "..\\x" would land outside the folder);
// the full-width reverse solidus keeps it recognisable.
std::string zipName(std::string_view name) {
    std::string readable = readableName(name);
    for (std::size_t at = readable.find('\\'); at != std::string::npos; at = readable.find('\\', at))
        readable.replace(at, 1, fullWidthForm('\\'));
    return readable;
}

// The entries with the names the archive gives them: a name that has to change is given
// " (2)", " (3)" … when its new form is already a name in the folder. Each candidate is taken
// in the form the writer will store, so no two entries of a folder ever share a stored name.
Result<std::vector<ZipStream::Entry>> storedNames(std::vector<std::string> names) {
    std::unique_ptr<archive_entry, void (*)(archive_entry*)> scratch(archive_entry_new(), archive_entry_free);
    if (!scratch) return std::make_error_code(std::errc::not_enough_memory);
    auto storedForm = [&](std::string_view name) { return writerName(scratch.get(), zipName(name)); };
    std::vector<ZipStream::Entry> entries;
    entries.reserve(names.size());
    std::set<std::string> taken;
    for (std::string& name : names) {
        std::string stored = storedForm(name);
        if (stored == name) taken.insert(name);
        entries.push_back({std::move(name), std::move(stored)});
    }
    for (ZipStream::Entry& entry : entries) {
        if (entry.stored == entry.name) continue;
        const std::string base = std::move(entry.stored);
        // The base is already in stored form; the others are compared as the writer will store them.
        claimFreeName(base, std::numeric_limits<int>::max(), [&](const std::string& candidate) {
            entry.stored = candidate == base ? base : storedForm(candidate);
            return taken.count(entry.stored) != 0 ? NameClaim::taken : NameClaim::claimed;
        });
        taken.insert(entry.stored);
    }
    return entries;
}

// What an entry adds to the central directory at most: its header, its extra fields with the
// largest Zip64 one, and its path.
std::size_t directoryCost(std::size_t pathBytes) {
    return 46 + 24 + 28 + pathBytes;
}

// Every archive of ours: stored entries, UTF-8 names, and unblocked output, so every byte the
// writer makes reaches the piece being built at once.
bool configureWriter(archive* writer) {
    return archive_write_set_format_zip(writer) == ARCHIVE_OK &&
           archive_write_zip_set_compression_store(writer) == ARCHIVE_OK &&
           archive_write_set_options(writer, "zip:hdrcharset=UTF-8") >= ARCHIVE_WARN &&
           archive_write_set_bytes_per_block(writer, 0) == ARCHIVE_OK &&
           archive_write_set_bytes_in_last_block(writer, 1) == ARCHIVE_OK;
}

bool sameFolder(const struct stat& info, std::uint64_t device, std::uint64_t inode) {
    return S_ISDIR(info.st_mode) && isSameFile(info, device, inode);
}

} // namespace

Result<std::unique_ptr<ZipStream>> ZipStream::open(const std::string& folder) {
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) return errorOf(errno);
    return open(std::move(fd));
}

Result<std::unique_ptr<ZipStream>> ZipStream::open(UniqueFd folder) {
    Utf8Locale utf8;
    auto stream = begin(std::move(folder));
    if (!stream) return stream.error();
    if (std::error_code error = (*stream)->startArchive()) return error;
    return stream;
}

Result<std::unique_ptr<ZipStream>> ZipStream::openSized(UniqueFd folder, std::size_t maxEntries) {
    Utf8Locale utf8;
    // A description of its own: a duplicate would share the listing's position.
    UniqueFd copy(openat(folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    auto stream = begin(std::move(folder));
    if (!stream) return stream.error();
    // The plan's walk is a second walk of its own, so that it decides exactly as the
    // archive's walk will.
    if (copy) {
        auto walk = begin(std::move(copy));
        if (walk && !(*walk)->survey(maxEntries)) {
            (*stream)->length_ = (*walk)->layout_.length();
            (*stream)->plan_ = std::move((*walk)->plan_);
        }
    }
    if (std::error_code error = (*stream)->startArchive()) return error;
    return stream;
}

// The stream with the top folder listed, before any archive exists.
Result<std::unique_ptr<ZipStream>> ZipStream::begin(UniqueFd folder) {
    struct stat info;
    if (fstat(folder.get(), &info) != 0) return errorOf(errno);
    if (!S_ISDIR(info.st_mode)) return std::make_error_code(std::errc::not_a_directory);
    std::unique_ptr<ZipStream> stream(new ZipStream);
    Level top;
    top.device = static_cast<std::uint64_t>(info.st_dev);
    top.inode = static_cast<std::uint64_t>(info.st_ino);
    auto entries = stream->listLevel(folder.get(), top.listingBytes);
    if (!entries) return entries.error();
    top.entries = std::move(*entries);
    stream->listedBytes_ = top.listingBytes;
    stream->top_ = std::move(folder);
    stream->levels_.push_back(std::move(top));
    return stream;
}

std::error_code ZipStream::startArchive() {
    buffer_.resize(limits::sendPieceSize);
    archive* writer = archive_write_new();
    archive_ = writer;
    if (writer == nullptr || !configureWriter(writer) ||
        archive_write_open(writer, this, nullptr, &ZipStream::write, nullptr) != ARCHIVE_OK)
        return writer != nullptr ? archiveError() : std::make_error_code(std::errc::not_enough_memory);
    return {};
}

bool ZipStream::layoutMatchesWriter() {
    Utf8Locale utf8;
    std::unique_ptr<archive, int (*)(archive*)> writer(archive_write_new(), archive_write_free);
    std::uint64_t written = 0;
    auto count = [](archive*, void* client, const void*, std::size_t length) -> la_ssize_t {
        *static_cast<std::uint64_t*>(client) += length;
        return static_cast<la_ssize_t>(length);
    };
    if (!writer || !configureWriter(writer.get()) ||
        archive_write_open(writer.get(), &written, nullptr, count, nullptr) != ARCHIVE_OK)
        return false;
    using Kind = ZipLayoutEntry::Kind;
    struct Sample {
        Kind kind;
        std::string path;
        std::string data; // a file's bytes, a link's target
    };
    const std::string longName = "长/" + std::string(300, 'n') + ".txt";
    const Sample samples[] = {
        {Kind::file, "a.txt", "alpha"},
        {Kind::file, "empty.txt", ""},
        {Kind::folder, "empty/", ""},
        {Kind::folder, "长/", ""},
        {Kind::file, longName, std::string(70000, 'x')},
        {Kind::link, "link", "a.txt"},
    };
    ZipLayout layout;
    for (const Sample& sample : samples) {
        std::unique_ptr<archive_entry, void (*)(archive_entry*)> header(archive_entry_new(),
                                                                        archive_entry_free);
        if (!header) return false;
        const bool file = sample.kind == Kind::file;
        archive_entry_set_filetype(header.get(), file                          ? AE_IFREG
                                                 : sample.kind == Kind::folder ? AE_IFDIR
                                                                               : AE_IFLNK);
        archive_entry_set_perm(header.get(), file ? 0644 : 0755);
        archive_entry_set_mtime(header.get(), 1700000000, 5);
        if (file) archive_entry_set_size(header.get(), static_cast<la_int64_t>(sample.data.size()));
        if (sample.kind == Kind::link &&
            archive_entry_update_symlink_utf8(header.get(), sample.data.c_str()) == 0)
            return false;
        if (archive_entry_update_pathname_utf8(header.get(), sample.path.c_str()) == 0 ||
            archive_write_header(writer.get(), header.get()) < ARCHIVE_WARN)
            return false;
        if (file && !sample.data.empty() &&
            archive_write_data(writer.get(), sample.data.data(), sample.data.size()) !=
                static_cast<la_ssize_t>(sample.data.size()))
            return false;
        if (archive_write_finish_entry(writer.get()) < ARCHIVE_WARN) return false;
        layout.add({sample.kind, static_cast<std::uint32_t>(sample.path.size()),
                    sample.kind == Kind::folder ? 0 : sample.data.size()});
    }
    return archive_write_close(writer.get()) == ARCHIVE_OK && written == layout.length();
}

// Walks the whole folder as the archive will, recording each entry and writing only its header.
std::error_code ZipStream::survey(std::size_t maxEntries) {
    surveying_ = true;
    std::error_code error = startArchive();
    while (!error && !finished_)
        error = plan_.size() > maxEntries ? std::make_error_code(std::errc::file_too_large) : step();
    return error;
}

// The entry's share of the layout as libarchive writes it: it stores names and link targets
// in composed form (NFC), which may change their length, so the local header it writes tells.
std::error_code ZipStream::measureHeader(archive_entry* header, ZipLayoutEntry entry) {
    // ASCII stays as it is.
    auto ascii = [](const char* text) {
        for (; text != nullptr && *text != '\0'; ++text)
            if (static_cast<unsigned char>(*text) >= 0x80) return false;
        return true;
    };
    if (ascii(archive_entry_pathname_utf8(header)) && ascii(archive_entry_symlink_utf8(header))) {
        layout_.add(entry);
        return {};
    }
    std::string bytes;
    out_ = &bytes;
    const int status = archive_write_header(archive_, header);
    out_ = nullptr;
    if (status < ARCHIVE_WARN) return archiveError();
    // The data descriptor of a file goes nowhere: its size is known.
    if (archive_write_finish_entry(archive_) < ARCHIVE_WARN) return archiveError();
    auto field = [&bytes](std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at]) |
                                          static_cast<unsigned char>(bytes[at + 1]) << 8);
    };
    if (bytes.size() < 30) return std::make_error_code(std::errc::io_error);
    entry.pathBytes = field(26);
    const std::size_t headerBytes = 30 + std::size_t{entry.pathBytes} + field(28);
    if (bytes.size() < headerBytes) return std::make_error_code(std::errc::io_error);
    if (entry.kind == ZipLayoutEntry::Kind::link) entry.dataBytes = bytes.size() - headerBytes;
    layout_.add(entry);
    return {};
}

std::error_code ZipStream::keepToPlan(const Planned& entry) {
    if (surveying_) {
        plan_.push_back(entry);
        return {};
    }
    if (!length_) return {};
    if (planned_ == plan_.size() || !(plan_[planned_] == entry))
        return std::make_error_code(std::errc::io_error);
    ++planned_;
    return {};
}

ZipStream::~ZipStream() {
    Utf8Locale utf8;
    file_.reset();
    // Freed without closing: an unfinished archive writes nothing more.
    if (archive_ != nullptr) {
        out_ = nullptr;
        archive_write_free(archive_);
    }
}

long ZipStream::write(archive*, void* client, const void* buffer, std::size_t length) {
    auto* self = static_cast<ZipStream*>(client);
    if (self->out_ != nullptr) self->out_->append(static_cast<const char*>(buffer), length);
    self->written_ += length;
    return static_cast<long>(length);
}

std::error_code ZipStream::archiveError() {
    int number = archive_errno(archive_);
    return errorOf(number > 0 ? number : EIO);
}

int ZipStream::folderFd() const {
    return levels_.size() > 1 ? deepest_.get() : top_.get();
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
    // Never a byte past the promised length: the piece that would pass it is not sent.
    if (!error && length_ && written_ > *length_) error = std::make_error_code(std::errc::io_error);
    return error;
}

std::error_code ZipStream::step() {
    if (file_) return readFile();
    if (levels_.empty()) {
        if (surveying_) {
            finished_ = true;
            return {};
        }
        if (directory_) return nextOfDirectory();
        // An entry of the plan that is gone leaves the archive short: it must not end.
        if (length_ && planned_ != plan_.size()) return std::make_error_code(std::errc::io_error);
        // The close writes the whole central directory at once, megabytes for a large tree: it
        // is kept aside and handed out a piece at a time, and the writer, which held it too,
        // is let go.
        std::string* out = std::exchange(out_, &directory_.emplace());
        const int status = archive_write_close(archive_);
        out_ = out;
        if (status != ARCHIVE_OK) return archiveError();
        archive_write_free(archive_);
        archive_ = nullptr;
        if (length_ && written_ != *length_) return std::make_error_code(std::errc::io_error);
        return nextOfDirectory();
    }
    Level& level = levels_.back();
    if (level.next == level.entries.size()) {
        UniqueFd done = std::move(deepest_);
        popLevel();
        return levels_.size() > 1 ? reopenLevel(done.get()) : std::error_code{};
    }
    return addEntry(level.entries[level.next++]);
}

std::error_code ZipStream::nextOfDirectory() {
    const std::size_t count = std::min(limits::sendPieceSize, directory_->size() - directoryTaken_);
    out_->append(*directory_, directoryTaken_, count);
    directoryTaken_ += count;
    if (directoryTaken_ == directory_->size()) {
        directory_.reset();
        finished_ = true;
    }
    return {};
}

void ZipStream::popLevel() {
    listedBytes_ -= levels_.back().listingBytes;
    levels_.pop_back();
    path_.resize(levels_.empty() ? 0 : levels_.back().pathBytes);
}

// The folder's entries as the archive names them, within what the levels above leave of
// maxZipListingBytes; those past it are left out.
Result<std::vector<ZipStream::Entry>> ZipStream::listLevel(int fd, std::size_t& listingBytes) {
    const std::size_t budget =
        limits::maxZipListingBytes - std::min(listedBytes_, limits::maxZipListingBytes);
    auto listing = listFolder(fd, budget);
    if (!listing) return listing.error();
    skipped_ += listing->left;
    listingBytes = listing->bytes;
    return storedNames(std::move(listing->names));
}

// An entry that cannot be looked at is left out, unless the reason is a shortage.
std::error_code ZipStream::skip(int number) {
    if (isShortage(number)) return errorOf(number);
    ++skipped_;
    return {};
}

// Opens the folder of levels_.back() again after a deeper one is done. Its parent link is
// tried first; when that is no longer the folder recorded (the deeper one moved), the path is
// followed again from the top, a name at a time, never through a link. The folders below the
// last one still where it was are left with what remains of them.
std::error_code ZipStream::reopenLevel(int below) {
    struct stat info;
    if (below >= 0) {
        const Level& level = levels_.back();
        UniqueFd parent(openat(below, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!parent && isShortage(errno)) return errorOf(errno);
        if (parent && fstat(parent.get(), &info) == 0 && sameFolder(info, level.device, level.inode)) {
            deepest_ = std::move(parent);
            return {};
        }
    }
    UniqueFd walk(fcntl(top_.get(), F_DUPFD_CLOEXEC, 0));
    if (!walk) return errorOf(errno);
    std::size_t reached = 1;
    for (; reached < levels_.size(); ++reached) {
        const Level& level = levels_[reached];
        UniqueFd child(
            openat(walk.get(), level.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!child && isShortage(errno)) return errorOf(errno);
        if (!child || fstat(child.get(), &info) != 0 || !sameFolder(info, level.device, level.inode)) break;
        walk = std::move(child);
    }
    while (levels_.size() > reached) {
        skipped_ += levels_.back().entries.size() - levels_.back().next;
        popLevel();
    }
    if (levels_.size() > 1) deepest_ = std::move(walk);
    return {};
}

// An entry that vanished or cannot be opened since the folder was listed is left out: the
// rest of the folder is still worth having.
std::error_code ZipStream::addEntry(const Entry& entry) {
    const int folder = folderFd();
    const char* name = entry.name.c_str();
    struct stat info;
    if (fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0) return skip(errno);
    std::string path = path_ + entry.stored;
    if (S_ISDIR(info.st_mode)) path += '/';
    // Left out before libarchive sees it; what lies below a folder left out is longer still.
    if (path.size() > limits::maxZipPathBytes ||
        directoryBytes_ + directoryCost(path.size()) > limits::maxZipDirectoryBytes)
        return skip(0);
    std::unique_ptr<archive_entry, void (*)(archive_entry*)> header(archive_entry_new(), archive_entry_free);
    if (!header) return std::make_error_code(std::errc::not_enough_memory);
    auto kind = ZipLayoutEntry::Kind::folder;
    std::uint64_t dataBytes = 0;
    UniqueFd child;
    Level childLevel;
    if (S_ISDIR(info.st_mode)) {
        child.reset(openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!child) return skip(errno);
        if (fstat(child.get(), &info) != 0) return skip(errno);
        auto entries = listLevel(child.get(), childLevel.listingBytes);
        if (!entries) return skip(entries.error().value());
        childLevel.entries = std::move(*entries);
        childLevel.name = entry.name;
        childLevel.pathBytes = path.size();
        childLevel.device = static_cast<std::uint64_t>(info.st_dev);
        childLevel.inode = static_cast<std::uint64_t>(info.st_ino);
        archive_entry_set_filetype(header.get(), AE_IFDIR);
    } else if (S_ISLNK(info.st_mode)) {
        std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
        ssize_t length = readlinkat(folder, name, target.data(), target.size());
        if (length < 0) return skip(errno);
        if (static_cast<std::size_t>(length) >= target.size()) return skip(0);
        target.resize(static_cast<std::size_t>(length));
        // A target the archive cannot state exactly would make the link point elsewhere.
        if (!isUtf8(target)) return skip(0);
        archive_entry_set_filetype(header.get(), AE_IFLNK);
        if (archive_entry_update_symlink_utf8(header.get(), target.c_str()) == 0) return skip(0);
        // The writer composes a target as it does names; one it would change would point to
        // another name, or to a twin stored apart.
        const char* stored = archive_entry_symlink(header.get());
        if (stored == nullptr || target != stored) return skip(0);
        kind = ZipLayoutEntry::Kind::link;
        dataBytes = target.size();
    } else if (S_ISREG(info.st_mode) && surveying_) {
        // Whether the archive will be able to open it, for a third of the system calls.
        if (faccessat(folder, name, R_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0) return skip(errno);
        kind = ZipLayoutEntry::Kind::file;
        dataBytes = static_cast<std::uint64_t>(info.st_size);
        archive_entry_set_filetype(header.get(), AE_IFREG);
        archive_entry_set_size(header.get(), info.st_size);
    } else if (S_ISREG(info.st_mode)) {
        // Non-blocking, so that a file swapped for a FIFO meanwhile cannot stall the queue.
        file_.reset(openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        if (!file_) return skip(errno);
        if (fstat(file_.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
            const int number = errno;
            file_.reset();
            return skip(S_ISREG(info.st_mode) ? number : 0);
        }
        remaining_ = static_cast<std::uint64_t>(info.st_size);
        fileState_ = FileState::of(info);
        kind = ZipLayoutEntry::Kind::file;
        dataBytes = remaining_;
        archive_entry_set_filetype(header.get(), AE_IFREG);
        archive_entry_set_size(header.get(), info.st_size);
    } else {
        return skip(0);
    }
    // Never an entry without its path.
    if (archive_entry_update_pathname_utf8(header.get(), path.c_str()) == 0) {
        file_.reset();
        return skip(0);
    }
    archive_entry_set_perm(header.get(), info.st_mode & 07777);
    archive_entry_set_mtime(header.get(), info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
    const Planned planned{{kind, static_cast<std::uint32_t>(path.size()), dataBytes},
                          std::hash<std::string>{}(path)};
    if (std::error_code error = keepToPlan(planned)) {
        file_.reset();
        return error;
    }
    if (surveying_) {
        file_.reset();
        if (std::error_code error = measureHeader(header.get(), planned.layout)) return error;
    } else if (archive_write_header(archive_, header.get()) < ARCHIVE_WARN) {
        file_.reset();
        return archiveError();
    }
    directoryBytes_ += directoryCost(path.size());
    if (child) {
        listedBytes_ += childLevel.listingBytes;
        levels_.push_back(std::move(childLevel));
        deepest_ = std::move(child);
        path_ = std::move(path);
    }
    if (file_ && remaining_ == 0) {
        file_.reset();
        if (archive_write_finish_entry(archive_) < ARCHIVE_WARN) return archiveError();
    }
    return {};
}

std::error_code ZipStream::readFile() {
    std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, buffer_.size()));
    ssize_t count;
    do {
        count = ::read(file_.get(), buffer_.data(), wanted);
    } while (count < 0 && errno == EINTR);
    if (count < 0) return errorOf(errno);
    // The header already promised the size it had when it was opened.
    if (count == 0) return std::make_error_code(std::errc::io_error);
    if (archive_write_data(archive_, buffer_.data(), static_cast<std::size_t>(count)) != count)
        return archiveError();
    remaining_ -= static_cast<std::uint64_t>(count);
    if (remaining_ == 0) {
        // The CRC that follows vouches for what was read: never for a file rewritten meanwhile.
        if (!unchangedSince(file_.get(), fileState_)) return std::make_error_code(std::errc::io_error);
        file_.reset();
        if (archive_write_finish_entry(archive_) < ARCHIVE_WARN) return archiveError();
    }
    return {};
}

} // namespace quindle
