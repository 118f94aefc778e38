#pragma once

#include "http/Refusal.h"
#include "upload/SysCalls.h"
#include "upload/UploadLimits.h"
#include "upload/UploadProgress.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quindle {

// A file arriving over several requests: what it is, how much of it the temporary file holds,
// and the connection writing it now, if any.
struct UnfinishedUpload {
    std::string id;
    std::string name;
    std::int64_t size = 0;
    // Bytes in the temporary file from its start; the next request continues here.
    std::int64_t held = 0;
    SysFd fd;
    std::optional<std::string> temporary;
    std::string peer;
    // When its writer let go; it expires a lifetime after that.
    std::chrono::steady_clock::time_point pausedAt;
    // Its last connection ended before the file was whole, not at the end of a piece.
    bool interrupted = false;
    // Room for the rest of the file is reserved on its drive: while a connection writes it, so a
    // live upload never runs out near its end; a paused one holds only its bytes.
    bool reserved = false;
    // Ends the connection writing it; empty while it waits for the next one.
    std::function<void()> endWriter;
    // Every byte is in and the file is being synced and named: the id answers with the whole size
    // and refuses pieces and cancels until it is saved, so a phone that asks again meanwhile is
    // never told to start over.
    bool saving = false;
    // Tells this upload from a later one of the same id, started after a stop cleared the table.
    std::uint64_t serial = 0;

    bool isPaused() const { return !endWriter && !saving; }
};

// How much one receiver keeps of files that wait for their next request.
struct UnfinishedUploadCaps {
    std::size_t count = limits::maxUnfinishedUploads;
    std::int64_t bytes = limits::maxUnfinishedBytes;
    std::chrono::steady_clock::duration lifetime = limits::unfinishedLifetime;
    // For one that never received a byte.
    std::chrono::steady_clock::duration emptyLifetime = limits::emptyUnfinishedLifetime;
};

// The receiver's files that wait for more requests. It owns their temporary files: a stop
// (its destruction or clear()) removes them, and so do cancelling and expiry. Every member runs
// on the work queue.
class UnfinishedUploads {
public:
    using Clock = std::chrono::steady_clock;

    using Caps = UnfinishedUploadCaps;

    enum class Change {
        // Its connection ended before the file was whole.
        paused,
        // A connection took up one that was paused, or one whose old connection still seemed alive.
        continued,
        // Its piece ended where the request did; it waits for the next.
        resting,
    };
    using Watcher = std::function<void(Change, const UnfinishedUpload&)>;

    explicit UnfinishedUploads(Caps caps = {});
    ~UnfinishedUploads();
    UnfinishedUploads(const UnfinishedUploads&) = delete;
    UnfinishedUploads& operator=(const UnfinishedUploads&) = delete;

    void setWatcher(Watcher watcher) { watcher_ = std::move(watcher); }
    void setCaps(Caps caps) { caps_ = caps; }

    UnfinishedUpload* find(std::string_view id);
    // Why one more of size bytes may not start, if a cap forbids it.
    std::optional<Refusal> refusal(std::int64_t size) const;
    UnfinishedUpload& add(UnfinishedUpload upload);
    // Gives the upload to a new writer, ending the one before it.
    void claim(UnfinishedUpload& upload, std::function<void()> endWriter);
    // Its writer let go with the file unfinished; interrupted when that was not the end of a piece.
    // The room reserved past its bytes goes back to the drive.
    void pause(UnfinishedUpload& upload, bool interrupted);
    // Takes the upload out without touching its writer, who now owns its file.
    std::unique_ptr<UnfinishedUpload> take(std::string_view id);
    // Its writer took its file to be synced and named; the id stays until savingEnded().
    void startSaving(UnfinishedUpload& upload);
    // The file was named (saved holds its name) or the disk refused it: the id leaves the table,
    // and a saved one answers as saved from now on.
    void savingEnded(std::string_view id, std::uint64_t serial, std::optional<std::string> savedName);
    enum class Cancel { cancelled, unknown, saving };
    // Ends its writer and removes its temporary file; an id being saved is left as it is.
    Cancel cancel(std::string_view id);
    void clear();
    // Removes the paused uploads whose time is up (a short one for those without a byte) and
    // answers when the next one's will be.
    std::optional<Clock::time_point> expire(Clock::time_point now);
    // The paused ones, as rows with no speed and a flag.
    std::vector<UploadProgress> paused() const;
    bool empty() const { return uploads_.empty(); }

    // A file in pieces that was saved: its id still answers, so a phone that lost the answer to its
    // last piece learns the name instead of sending the file again. The last few are kept.
    struct Saved {
        std::string id;
        std::string name;
        std::int64_t size;
    };
    void noteSaved(Saved saved);
    const Saved* saved(std::string_view id) const;
    static constexpr std::size_t savedKept = 64;

private:
    Caps caps_;
    Watcher watcher_;
    std::map<std::string, std::unique_ptr<UnfinishedUpload>, std::less<>> uploads_;
    std::deque<Saved> saved_;
    std::uint64_t nextSerial_ = 0;
};

} // namespace quindle
