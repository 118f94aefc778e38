#include "upload/UploadConnection.h"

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

namespace quindle {

UploadConnection::UploadConnection(std::shared_ptr<Connection> connection, WorkQueue& queue,
                                   std::string directory, std::string authority, std::string_view token,
                                   std::chrono::steady_clock::duration idleTimeout)
    : id_(randomUuid()), connection_(std::move(connection)), queue_(queue), directory_(std::move(directory)),
      authority_(std::move(authority)), prefix_("/" + std::string(token) + "/"), idleTimeout_(idleTimeout) {}

// Releasing resources is cancel()'s job alone; the receiver always cancels first.
UploadConnection::~UploadConnection() = default;

void UploadConnection::start() {
    std::weak_ptr<UploadConnection> weak = weak_from_this();
    timer_ = std::make_unique<IdleTimer>(queue_, [weak] {
        if (auto self = weak.lock()) self->cancel();
    });
    timer_->schedule(idleTimeout_);
    connection_->setFailedHandler([weak](std::error_code) {
        if (auto self = weak.lock()) self->cancel();
    });
    connection_->start();
    readNext();
}

void UploadConnection::readNext() {
    // A body read stops at the next multiple of the read size in the file, so after
    // the bytes that came with the head every write covers whole pages.
    std::size_t maximum = limits::readSize;
    if (parsed_) maximum -= static_cast<std::size_t>((size_ - remaining_) % limits::readSize);
    std::weak_ptr<UploadConnection> weak = weak_from_this();
    connection_->receive(maximum,
                         [weak](std::span<const std::uint8_t> data, bool isComplete, std::error_code error) {
                             auto self = weak.lock();
                             if (!self || self->done_ || self->responding_) return;
                             if (self->timer_) self->timer_->schedule(self->idleTimeout_);
                             if (!data.empty()) self->consume(data);
                             if (self->done_ || self->responding_) return;
                             if (isComplete || error) {
                                 self->cancel();
                             } else {
                                 self->readNext();
                             }
                         });
}

void UploadConnection::consume(std::span<const std::uint8_t> data) {
    if (parsed_) {
        writeBody(data);
        return;
    }
    switch (header_.append(data)) {
    case HeadBuffer::State::incomplete:
        return;
    case HeadBuffer::State::tooLarge:
        respond(431, messages::headTooLarge);
        return;
    case HeadBuffer::State::complete:
        break;
    }
    auto [head, body] = header_.take();
    if (parse(head)) {
        parsed_ = true;
        writeBody(body);
    }
}

bool UploadConnection::parse(std::string_view bytes) {
    auto validated = validateHead(bytes, authority_, prefix_);
    if (auto* refusal = std::get_if<Refusal>(&validated)) {
        respond(refusal->status, refusal->message);
        return false;
    }
    const auto& head = std::get<RequestHead>(validated);
    auto route = routeUpload(head, prefix_);
    if (auto* refusal = std::get_if<Refusal>(&route)) {
        respond(refusal->status, refusal->message);
        return false;
    }
    if (std::get<UploadRoute>(route) == UploadRoute::page) {
        if (pageServed_) pageServed_();
        respond(200, uploadPage(), true);
        return false;
    }
    auto admitted = admit(head);
    if (auto* refusal = std::get_if<Refusal>(&admitted)) {
        respond(refusal->status, refusal->message);
        return false;
    }
    auto& admission = std::get<Admission>(admitted);
    filename_ = std::move(admission.filename);
    size_ = remaining_ = admission.size;
    auto created = createTemporaryFile(directory_);
    if (auto* failure = std::get_if<DiskFailure>(&created)) {
        failDisk(failure->message);
        return false;
    }
    auto& file = std::get<TemporaryFile>(created);
    fd_ = file.fd;
    temporary_ = std::move(file.path);
    return true;
}

void UploadConnection::writeBody(std::span<const std::uint8_t> data) {
    if (remaining_ < static_cast<std::int64_t>(data.size())) {
        respond(400, messages::lengthMismatch);
        return;
    }
    if (!writeChunk(fd_, data)) {
        failDisk(messages::writeFailed);
        return;
    }
    std::int64_t before = size_ - remaining_;
    remaining_ -= static_cast<std::int64_t>(data.size());
    if (remaining_ == 0) {
        commit();
        return;
    }
    std::int64_t written = size_ - remaining_;
    if (written / limits::writeBehindSize > before / limits::writeBehindSize) {
        std::int64_t end = written / limits::writeBehindSize * limits::writeBehindSize;
        startWriteBack(fd_, end - limits::writeBehindSize, limits::writeBehindSize);
    }
}

void UploadConnection::commit() {
    auto committed = commitFile(fd_, temporary_, directory_, filename_);
    if (auto* failure = std::get_if<DiskFailure>(&committed)) {
        failDisk(failure->message);
        return;
    }
    auto& file = std::get<CommittedFile>(committed);
    // Dated after the link, when the file has its final name.
    completedFile_ = receivedNow(file.path, size_);
    respond(201, std::string(messages::savedPrefix) + file.name);
}

void UploadConnection::failDisk(std::string_view message) {
    failure_ = std::string(message);
    respond(500, message);
}

void UploadConnection::respond(int status, std::string_view message, bool html) {
    if (responding_ || done_) return;
    responding_ = true;
    std::weak_ptr<UploadConnection> weak = weak_from_this();
    connection_->send(buildResponse(status, message, html), [weak](std::error_code) {
        if (auto self = weak.lock()) self->cancel();
    });
}

std::optional<UploadProgress> UploadConnection::progress() const {
    if (!parsed_ || done_ || responding_) return std::nullopt;
    return UploadProgress{id_, connection_->peerAddress(), filename_, size_ - remaining_, size_};
}

void UploadConnection::cancel() {
    if (done_) return;
    done_ = true;
    if (timer_) {
        timer_->cancel();
        timer_.reset();
    }
    // After a commit the data keeps its final name; only the temporary one goes.
    releaseTemporaryFile(fd_, temporary_);
    connection_->cancel();
    auto finished = std::move(finished_);
    finished_ = nullptr;
    if (finished) finished(std::move(completedFile_), std::move(failure_));
}

} // namespace quindle
