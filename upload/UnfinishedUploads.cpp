#include "upload/UnfinishedUploads.h"

#include "upload/DriveRoom.h"
#include "upload/TemporaryFile.h"
#include "upload/UploadMessages.h"

#include <utility>

namespace quindle {

namespace {

void discard(UnfinishedUpload& upload) {
    // The writer goes first, so nothing writes into a file that is being removed.
    if (auto end = std::exchange(upload.endWriter, nullptr)) end();
    releaseTemporaryFile(upload.fd, upload.temporary);
}

} // namespace

UnfinishedUploads::UnfinishedUploads(Caps caps) : caps_(caps) {}

UnfinishedUploads::~UnfinishedUploads() {
    clear();
}

UnfinishedUpload* UnfinishedUploads::find(std::string_view id) {
    auto found = uploads_.find(id);
    return found == uploads_.end() ? nullptr : found->second.get();
}

std::optional<Refusal> UnfinishedUploads::refusal(std::int64_t size) const {
    // Room is judged by declared sizes, not by bytes held. With a cap of 100 and uploads of 60 and
    // 20, a new 30 leaves 70, then 10, and 20 no longer fits.
    if (uploads_.size() >= caps_.count) return Refusal{429, messages::tooManyUnfinished};
    // Counted down from the cap, so that no declared size, however large, can overflow a sum.
    constexpr Refusal tooLarge{413, messages::unfinishedTooLarge};
    if (size > caps_.bytes) return tooLarge;
    std::int64_t room = caps_.bytes - size;
    for (const auto& [id, upload] : uploads_) {
        if (upload->size > room) return tooLarge;
        room -= upload->size;
    }
    return std::nullopt;
}

UnfinishedUpload& UnfinishedUploads::add(UnfinishedUpload upload) {
    auto owned = std::make_unique<UnfinishedUpload>(std::move(upload));
    auto& added = *owned;
    added.serial = ++nextSerial_;
    uploads_[added.id] = std::move(owned);
    return added;
}

void UnfinishedUploads::claim(UnfinishedUpload& upload, std::function<void()> endWriter) {
    // Read before both fields are reset below. An upload paused at the end of a piece gives false,
    // so the watcher hears nothing when its next piece arrives.
    const bool continuing = upload.interrupted || upload.endWriter;
    upload.interrupted = false;
    // The old connection's bytes still in flight are lost; the file keeps what it wrote.
    if (auto end = std::exchange(upload.endWriter, nullptr)) end();
    upload.endWriter = std::move(endWriter);
    if (continuing && watcher_) watcher_(Change::continued, upload);
}

void UnfinishedUploads::pause(UnfinishedUpload& upload, bool interrupted) {
    upload.endWriter = nullptr;
    upload.pausedAt = Clock::now();
    upload.interrupted = interrupted;
    // A phone may never come back; the next connection checks the room again and reserves again.
    if (std::exchange(upload.reserved, false)) releaseReservation(upload.fd, upload.held, upload.size);
    if (watcher_) watcher_(interrupted ? Change::paused : Change::resting, upload);
}

// From here the caller must release the temporary file, as commit() and failDisk() do.
std::unique_ptr<UnfinishedUpload> UnfinishedUploads::take(std::string_view id) {
    auto found = uploads_.find(id);
    if (found == uploads_.end()) return nullptr;
    auto upload = std::move(found->second);
    uploads_.erase(found);
    return upload;
}

void UnfinishedUploads::startSaving(UnfinishedUpload& upload) {
    upload.saving = true;
    upload.endWriter = nullptr;
}

void UnfinishedUploads::savingEnded(std::string_view id, std::uint64_t serial,
                                    std::optional<std::string> savedName) {
    // A stop meanwhile cleared the table, and a piece since may have started the id afresh, and may
    // even be saving too: that one stays. The file is named all the same.
    const UnfinishedUpload* saving = find(id);
    if (!saving || !saving->saving || saving->serial != serial) return;
    auto upload = take(id);
    if (savedName) noteSaved({upload->id, std::move(*savedName), upload->size});
}

UnfinishedUploads::Cancel UnfinishedUploads::cancel(std::string_view id) {
    auto found = uploads_.find(id);
    if (found == uploads_.end()) return Cancel::unknown;
    if (found->second->saving) return Cancel::saving;
    auto upload = std::move(found->second);
    uploads_.erase(found);
    discard(*upload);
    return Cancel::cancelled;
}

void UnfinishedUploads::noteSaved(Saved saved) {
    saved_.push_back(std::move(saved));
    // The 65th entry pushes out the oldest, whose id is then unknown.
    if (saved_.size() > savedKept) saved_.pop_front();
}

const UnfinishedUploads::Saved* UnfinishedUploads::saved(std::string_view id) const {
    for (const auto& saved : saved_)
        if (saved.id == id) return &saved;
    return nullptr;
}

void UnfinishedUploads::clear() {
    saved_.clear();
    // Ending a writer runs its clean-up, which must find the registry already without it.
    auto uploads = std::exchange(uploads_, {});
    for (auto& [id, upload] : uploads)
        discard(*upload);
}

std::optional<UnfinishedUploads::Clock::time_point> UnfinishedUploads::expire(Clock::time_point now) {
    std::optional<Clock::time_point> next;
    for (auto it = uploads_.begin(); it != uploads_.end();) {
        auto& upload = *it->second;
        if (!upload.isPaused()) {
            ++it;
            continue;
        }
        const auto end = upload.pausedAt + (upload.held == 0 ? caps_.emptyLifetime : caps_.lifetime);
        if (end <= now) {
            auto gone = std::move(it->second);
            it = uploads_.erase(it);
            discard(*gone);
            continue;
        }
        if (!next || end < *next) next = end;
        ++it;
    }
    return next;
}

std::vector<UploadProgress> UnfinishedUploads::paused() const {
    std::vector<UploadProgress> rows;
    for (const auto& [id, upload] : uploads_) {
        // An upload with a writer gets its row from UploadConnection::progress(), under the same
        // id.
        if (!upload->isPaused()) continue;
        rows.push_back(
            UploadProgress{upload->id, upload->peer, upload->name, upload->held, upload->size, 0, true});
    }
    return rows;
}

} // namespace quindle
