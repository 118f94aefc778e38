#include "upload/UploadConnection.h"

#include "http/Decoding.h"
#include "net/Connection.h"
#include "net/IdleTimer.h"
#include "net/WorkQueue.h"
#include "upload/Admission.h"
#include "upload/FileSink.h"
#include "http/Limits.h"
#include "http/Messages.h"
#include "upload/UploadLimits.h"
#include "upload/UploadMessages.h"
#include "http/RequestHead.h"
#include "http/Response.h"
#include "upload/Route.h"
#include "upload/UploadPage.h"
#include "http/Uuid.h"

#include <algorithm>
#include <utility>

namespace quindle {

UploadConnection::UploadConnection(std::shared_ptr<Connection> connection, WorkQueue& queue,
                                   std::string directory, std::string authority, std::string_view token,
                                   std::chrono::steady_clock::duration idleTimeout)
    : RequestConnection(std::move(connection), queue, std::move(authority), token, idleTimeout),
      directory_(std::move(directory)) {}

// The receiver cancels first; one dropped without that still gives its file back.
UploadConnection::~UploadConnection() {
    releaseTemporaryFile(fd_, temporary_);
}

std::size_t UploadConnection::nextReadSize() const {
    // One byte past the body shows a body longer than its Content-Length.
    if (pipe_) return static_cast<std::size_t>(std::min<std::int64_t>(
                   static_cast<std::int64_t>(pipe_->capacity), remaining_ + 1));
    // A body read stops at the next multiple of the read size in the file, so after
    // the bytes that came with the head every write covers whole pages.
    std::size_t maximum = limits::readSize;
    if (parsed_) maximum -= static_cast<std::size_t>((size_ - remaining_) % limits::readSize);
    return maximum;
}

void UploadConnection::consume(std::span<const std::uint8_t> data) {
    if (parsed_) {
        writeBody(data);
        return;
    }
    auto taken = takeHead(data);
    if (!taken) return;
    auto& [head, body] = *taken;
    if (!parse(head)) return;
    parsed_ = true;
    writeBody(body);
    if (remaining_ > 0 && !isResponding() && !isText_) {
        // Without a pipe the rest comes through this process, as the head's bytes did.
        if (auto pipe = openBodyPipe()) pipe_ = std::move(*pipe);
    }
}

RequestConnection::PipeRead UploadConnection::nextReadPipe() const {
    if (!pipe_) return {};
    return {pipe_->writeEnd.get(),
            [](int socket, int pipe, std::size_t size) { return sys().spliceSocket(socket, pipe, size); }};
}

void UploadConnection::consumePiped(std::size_t count) {
    if (!fitsBody(count)) return;
    auto moved = moveFromPipe(fd_, pipe_->readEnd.get(), count);
    if (!moved) {
        failDisk(diskFailureMessage(moved.error()));
        return;
    }
    if (*moved == PipeMove::copied) pipe_.reset();
    advance(count);
}

bool UploadConnection::parse(std::string_view bytes) {
    auto validated = validateHead(bytes, authority(), prefix());
    if (auto* refusal = std::get_if<Refusal>(&validated)) {
        respond(refusal->status, refusal->message);
        return false;
    }
    const auto& head = std::get<RequestHead>(validated);
    auto route = routeUpload(head, prefix());
    if (auto* refusal = std::get_if<Refusal>(&route)) {
        respond(refusal->status, refusal->message);
        return false;
    }
    if (std::get<UploadRoute>(route) == UploadRoute::page) {
        servePage(uploadPage());
        return false;
    }
    if (std::get<UploadRoute>(route) == UploadRoute::text) {
        auto admitted = admitText(head);
        if (auto* refusal = std::get_if<Refusal>(&admitted)) {
            respond(refusal->status, refusal->message);
            return false;
        }
        isText_ = true;
        size_ = remaining_ = std::get<std::int64_t>(admitted);
        text_.reserve(static_cast<std::size_t>(size_));
        return true;
    }
    auto admitted = admit(head);
    if (auto* refusal = std::get_if<Refusal>(&admitted)) {
        respond(refusal->status, refusal->message);
        return false;
    }
    auto& admission = std::get<Admission>(admitted);
    filename_ = std::move(admission.filename);
    size_ = remaining_ = admission.size;
    // Told now, the phone stops sending; learnt at a failing write, it would have sent up to 2 GB.
    if (auto noRoom = checkRoom(directory_, size_)) {
        failure_ = noRoomMessage(*noRoom);
        respond(noRoom->kind == NoRoom::Kind::space ? 507 : 413, *failure_);
        return false;
    }
    auto created = createTemporaryFile(directory_);
    if (!created) {
        failDisk(diskFailureMessage(created.error()));
        return false;
    }
    fd_ = std::move(created->fd);
    temporary_ = std::move(created->path);
    return true;
}

void UploadConnection::writeBody(std::span<const std::uint8_t> data) {
    if (!fitsBody(data.size())) return;
    if (isText_) {
        text_.append(reinterpret_cast<const char*>(data.data()), data.size());
        advance(data.size());
        return;
    }
    if (std::error_code error = writeChunk(fd_, data)) {
        failDisk(diskFailureMessage(error));
        return;
    }
    advance(data.size());
}

bool UploadConnection::fitsBody(std::size_t count) {
    if (remaining_ >= static_cast<std::int64_t>(count)) return true;
    respond(400, messages::lengthMismatch);
    return false;
}

void UploadConnection::advance(std::size_t count) {
    std::int64_t before = size_ - remaining_;
    remaining_ -= static_cast<std::int64_t>(count);
    if (remaining_ == 0) {
        // A read may end exactly where the body does (the pipe full, a read size reached) with
        // more already sent behind it: one byte past the body shows a longer one.
        if (connection().hasUnreadBytes()) {
            respond(400, messages::lengthMismatch);
            return;
        }
        if (isText_) {
            commitText();
        } else {
            commit();
        }
        return;
    }
    if (isText_) return;
    std::int64_t written = size_ - remaining_;
    if (written / limits::writeBehindSize > before / limits::writeBehindSize) {
        std::int64_t end = written / limits::writeBehindSize * limits::writeBehindSize;
        startWriteBack(fd_, end - limits::writeBehindSize, limits::writeBehindSize);
    }
}

void UploadConnection::commit() {
    auto committed = commitFile(fd_, temporary_, directory_, filename_);
    if (!committed) {
        failDisk(diskFailureMessage(committed.error()));
        return;
    }
    // Dated after the name is made and on disk.
    completedFile_ = receivedNow(committed->path, size_);
    respond(201, std::string(messages::savedPrefix) + committed->name);
}

void UploadConnection::commitText() {
    // Checked whole: a read may end inside a character.
    if (!codePoints(text_)) {
        respond(400, messages::textNotUtf8);
        return;
    }
    if (auto received = std::exchange(textReceived_, nullptr)) received(std::move(text_));
    respond(201, messages::textReceived);
}

void UploadConnection::failDisk(std::string_view message) {
    failure_ = std::string(message);
    respond(500, message);
}

std::optional<UploadProgress> UploadConnection::progress() const {
    if (!parsed_ || isText_ || isDone() || isResponding()) return std::nullopt;
    return UploadProgress{id(), peerAddress(), filename_, size_ - remaining_, size_};
}

void UploadConnection::release() {
    // After a commit the data keeps its final name; only the temporary one goes.
    releaseTemporaryFile(fd_, temporary_);
    pipe_.reset();
}

void UploadConnection::reportEnd() {
    auto finished = std::move(finished_);
    finished_ = nullptr;
    if (finished) finished(std::move(completedFile_), std::move(failure_));
}

} // namespace quindle
