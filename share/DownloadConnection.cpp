#include "share/DownloadConnection.h"

#include "net/Connection.h"
#include "net/IdleTimer.h"
#include "net/WorkQueue.h"
#include "share/DownloadPage.h"
#include "share/DownloadRoute.h"
#include "share/ZipStream.h"
#include "http/Limits.h"
#include "http/Messages.h"
#include "share/ShareLimits.h"
#include "share/ShareMessages.h"
#include "http/RequestHead.h"
#include "http/Response.h"
#include "http/Uuid.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace quindle {

namespace {

constexpr std::string_view octetStream = "application/octet-stream";
constexpr std::string_view lastChunk = "0\r\n\r\n";

// Strong enough to tell a resumed download whether the file is still the one it began with.
std::string entityTag(const struct stat& info) {
    char tag[80];
    std::snprintf(tag, sizeof tag, "\"%llx-%llx-%llx\"", static_cast<unsigned long long>(info.st_ino),
                  static_cast<unsigned long long>(info.st_size),
                  static_cast<unsigned long long>(info.st_mtim.tv_sec) * 1000000000ULL +
                      static_cast<unsigned long long>(info.st_mtim.tv_nsec));
    return tag;
}

void frameChunk(std::string& piece, std::string_view data) {
    char size[20];
    std::snprintf(size, sizeof size, "%zx\r\n", data.size());
    piece += size;
    piece += data;
    piece += "\r\n";
}

} // namespace

ShareContent::ShareContent(std::vector<SharedItem> sharedItems)
    : items(std::move(sharedItems)), page(downloadPage(items)) {
    for (const SharedItem& item : items)
        names.push_back(downloadName(item));
}

DownloadConnection::DownloadConnection(std::shared_ptr<Connection> connection, WorkQueue& queue,
                                       std::shared_ptr<const ShareContent> content, std::string authority,
                                       std::string_view token,
                                       std::chrono::steady_clock::duration idleTimeout)
    : id_(randomUuid()), connection_(std::move(connection)), queue_(queue), content_(std::move(content)),
      authority_(std::move(authority)), prefix_("/" + std::string(token) + "/"), idleTimeout_(idleTimeout) {}

// Releasing resources is cancel()'s job alone; the server always cancels first.
DownloadConnection::~DownloadConnection() = default;

void DownloadConnection::start() {
    std::weak_ptr<DownloadConnection> weak = weak_from_this();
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

void DownloadConnection::readNext() {
    std::weak_ptr<DownloadConnection> weak = weak_from_this();
    connection_->receive(limits::readSize,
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

void DownloadConnection::consume(std::span<const std::uint8_t> data) {
    switch (header_.append(data)) {
    case HeadBuffer::State::incomplete:
        return;
    case HeadBuffer::State::tooLarge:
        respond(431, messages::headTooLarge);
        return;
    case HeadBuffer::State::complete:
        break;
    }
    // A download request has no body: whatever follows the head is dropped.
    std::string head = header_.take().head;
    parse(head);
}

void DownloadConnection::parse(std::string_view bytes) {
    auto validated = validateHead(bytes, authority_, prefix_);
    if (auto* refusal = std::get_if<Refusal>(&validated)) {
        respond(refusal->status, refusal->message);
        return;
    }
    const auto& head = std::get<RequestHead>(validated);
    auto route = routeDownload(head, prefix_, content_->names);
    if (auto* refusal = std::get_if<Refusal>(&route)) {
        respond(refusal->status, refusal->message);
        return;
    }
    const auto& chosen = std::get<DownloadRoute>(route);
    if (chosen.kind == DownloadRoute::Kind::page) {
        if (pageServed_) pageServed_();
        respond(200, content_->page, true);
    } else if (content_->items[chosen.index].isFolder) {
        serveFolder(chosen.index);
    } else {
        serveFile(chosen.index, head);
    }
}

void DownloadConnection::serveFile(std::size_t index, const RequestHead& head) {
    const SharedItem& item = content_->items[index];
    // The item itself, never something a link or a swapped folder now puts in its place.
    std::error_code openError;
    int fd = openItem(item, openError).release();
    struct stat info;
    if (fd >= 0 && (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
        ::close(fd);
        fd = -1;
    }
    if (fd < 0) {
        respond(404, messages::noSuchFile);
        return;
    }
    const auto size = static_cast<std::uint64_t>(info.st_size);
    const std::string tag = entityTag(info);
    RangeChoice range = chooseRange(head.header("range"), head.header("if-range"), size, tag);
    if (std::holds_alternative<Unsatisfiable>(range)) {
        ::close(fd);
        respond(416, messages::rangeNotSatisfiable, false, "Content-Range: bytes */" + std::to_string(size));
        return;
    }
    std::string extra = "Content-Disposition: " + contentDisposition(content_->names[index]) +
                        "\r\nAccept-Ranges: bytes\r\nETag: " + tag;
    int status = 200;
    FileBody body{fd, 0, size};
    if (auto* part = std::get_if<ByteRange>(&range)) {
        status = 206;
        body.offset = part->first;
        body.remaining = part->last - part->first + 1;
        extra += "\r\nContent-Range: bytes " + std::to_string(part->first) + "-" +
                 std::to_string(part->last) + "/" + std::to_string(size);
    }
    responding_ = true;
    item_ = index;
    reachesEnd_ = body.offset + body.remaining == size;
    body_ = body;
    sendStreamed(buildHead(status, octetStream, body.remaining, extra));
}

void DownloadConnection::serveFolder(std::size_t index) {
    std::error_code error;
    UniqueFd folder = openItem(content_->items[index], error);
    auto stream =
        folder ? ZipStream::openSized(std::move(folder), limits::maxSizedZipEntries, error) : nullptr;
    if (!stream) {
        respond(404, messages::noSuchFile);
        return;
    }
    responding_ = true;
    item_ = index;
    reachesEnd_ = true;
    // With its length known the archive goes out as it is, so the phone can show the progress.
    const std::optional<std::uint64_t> length = stream->length();
    body_ = ZipBody{std::move(stream), false, !length};
    std::string first = buildHead(200, octetStream, length,
                                  "Content-Disposition: " + contentDisposition(content_->names[index]) +
                                      (length ? "" : "\r\nTransfer-Encoding: chunked"));
    std::string piece;
    if (nextZipPiece(piece)) {
        cancel();
        return;
    }
    sendStreamed(first + piece);
}

std::error_code DownloadConnection::nextZipPiece(std::string& piece) {
    if (auto* zip = std::get_if<ZipBody>(&body_)) {
        if (zip->ended) return {};
        std::string data;
        if (std::error_code error = zip->stream->next(data)) return error;
        if (!zip->chunked) {
            piece += data;
        } else if (!data.empty()) {
            frameChunk(piece, data);
        }
        if (zip->stream->finished()) {
            if (zip->chunked) piece += lastChunk;
            zip->ended = true;
        }
    }
    return {};
}

bool DownloadConnection::bodyEnded() const {
    if (auto* file = std::get_if<FileBody>(&body_)) return file->remaining == 0;
    if (auto* zip = std::get_if<ZipBody>(&body_)) return zip->ended;
    return true;
}

void DownloadConnection::sendStreamed(std::string bytes) {
    std::weak_ptr<DownloadConnection> weak = weak_from_this();
    connection_->send(std::move(bytes), [weak](std::error_code error) {
        auto self = weak.lock();
        if (self && !self->done_) self->continueBody(error);
    });
}

void DownloadConnection::sendFilePiece(const FileBody& file) {
    std::weak_ptr<DownloadConnection> weak = weak_from_this();
    const auto count =
        static_cast<std::size_t>(std::min<std::uint64_t>(file.remaining, limits::sendFilePieceSize));
    // The length was promised in the head; a file that shrank meanwhile fails the send and so
    // cuts the download short.
    connection_->sendFile(file.fd, file.offset, count, [weak](std::size_t sent, std::error_code error) {
        auto self = weak.lock();
        if (!self || self->done_) return;
        if (auto* file = std::get_if<FileBody>(&self->body_); file && !error) {
            file->offset += sent;
            file->remaining -= std::min<std::uint64_t>(sent, file->remaining);
        }
        self->continueBody(error);
    });
}

void DownloadConnection::continueBody(std::error_code error) {
    if (error) {
        cancel();
        return;
    }
    if (timer_) timer_->schedule(idleTimeout_);
    if (bodyEnded()) {
        if (reachesEnd_) completedItem_ = item_;
        cancel();
        return;
    }
    if (auto* file = std::get_if<FileBody>(&body_)) {
        sendFilePiece(*file);
        return;
    }
    std::string piece;
    if (nextZipPiece(piece)) {
        cancel();
        return;
    }
    sendStreamed(std::move(piece));
}

void DownloadConnection::respond(int status, std::string_view message, bool html,
                                 std::string_view extraLines) {
    if (responding_ || done_) return;
    responding_ = true;
    std::weak_ptr<DownloadConnection> weak = weak_from_this();
    connection_->send(buildResponse(status, message, html, extraLines), [weak](std::error_code) {
        if (auto self = weak.lock()) self->cancel();
    });
}

void DownloadConnection::releaseBody() {
    if (auto* file = std::get_if<FileBody>(&body_); file && file->fd >= 0) ::close(file->fd);
    body_ = std::monostate{};
}

void DownloadConnection::cancel() {
    if (done_) return;
    done_ = true;
    if (timer_) {
        timer_->cancel();
        timer_.reset();
    }
    releaseBody();
    connection_->cancel();
    auto finished = std::move(finished_);
    finished_ = nullptr;
    if (finished) finished(completedItem_);
}

} // namespace quindle
