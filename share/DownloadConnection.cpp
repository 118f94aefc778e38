/*
 * Answers one HTTP request and streams what it asks for. consume() gathers the head, parse()
 * validates and routes it, and a serve function sends the response head, leaving a file or zip in
 * body_ if more is to follow. From there each finished send calls continueBody(), which takes the
 * next piece, so one piece is under way at a time and memory stays bounded by it. An error on the
 * way cancels the connection instead of completing the answer. completedItem_ is set after the
 * last send has succeeded, and reportEnd() passes it on.
 */
#include "share/DownloadConnection.h"

#include "http/HttpDate.h"
#include "http/Limits.h"
#include "http/Messages.h"
#include "http/RequestHead.h"
#include "http/Response.h"
#include "http/Uuid.h"
#include "net/Connection.h"
#include "net/IdleTimer.h"
#include "net/WorkQueue.h"
#include "share/DownloadPage.h"
#include "share/DownloadRoute.h"
#include "share/ShareLimits.h"
#include "share/ShareMessages.h"
#include "share/ZipStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace quindle {

namespace {

constexpr std::string_view octetStream = "application/octet-stream";
// The chunk of size zero and the empty line that end a chunked body.
constexpr std::string_view lastChunk = "0\r\n\r\n";

// Strong enough to tell a resumed download whether the file is still the one it began with.
std::string entityTag(const struct stat& info) {
    // Three 64-bit numbers take at most 48 hex digits; with two dashes, two quotes and the
    // terminator that is 53 bytes.
    char tag[80];
    std::snprintf(tag, sizeof tag, "\"%llx-%llx-%llx\"", static_cast<unsigned long long>(info.st_ino),
                  static_cast<unsigned long long>(info.st_size),
                  static_cast<unsigned long long>(info.st_mtim.tv_sec) * 1000000000ULL +
                      static_cast<unsigned long long>(info.st_mtim.tv_nsec));
    return tag;
}

// The size is written in hex: 26 bytes become "1a", a line break, the data and another line break.
// Empty data must not come here, as a chunk of size zero ends the body.
void frameChunk(std::string& piece, std::string_view data) {
    char size[20];
    std::snprintf(size, sizeof size, "%zx\r\n", data.size());
    piece += size;
    piece += data;
    piece += "\r\n";
}

} // namespace

ShareContent::ShareContent(std::vector<SharedItem> sharedItems, bool sizedZips)
    : items(std::move(sharedItems)), pages{downloadPage(items, Language::simplifiedChinese),
                                           downloadPage(items, Language::traditionalChinese),
                                           downloadPage(items, Language::english)},
      sizedZips(sizedZips) {
    for (const SharedItem& item : items)
        names.push_back(downloadName(item));
}

DownloadConnection::DownloadConnection(std::shared_ptr<Connection> connection, WorkQueue& queue,
                                       std::shared_ptr<const ShareContent> content, std::string authority,
                                       std::string_view token,
                                       std::chrono::steady_clock::duration idleTimeout)
    : RequestConnection(std::move(connection), queue, std::move(authority), token, idleTimeout),
      queue_(queue), content_(std::move(content)) {}

// Defined here because the header just declares ZipStream, and destroying the unique_ptr in body_
// needs the complete type.
DownloadConnection::~DownloadConnection() = default;

void DownloadConnection::consume(std::span<const std::uint8_t> data) {
    // A download request has no body: whatever follows the head is dropped.
    if (auto taken = takeHead(data)) parse(taken->head);
}

void DownloadConnection::parse(std::string_view bytes) {
    // Known before the head is judged, so that a HEAD that is refused gets no body either.
    headOnly_ = bytes.starts_with("HEAD ");
    auto validated = validateHead(bytes, authority(), prefix());
    const auto* requestHead = std::get_if<RequestHead>(&validated);
    if (!requestHead) return answer(std::get<Refusal>(validated));
    // Refers into validated, so it is good until parse() returns; work posted for later must not
    // hold on to it.
    const RequestHead& head = *requestHead;
    auto route = routeDownload(head, prefix(), content_->names);
    const auto* routed = std::get_if<DownloadRoute>(&route);
    if (!routed) return answer(std::get<Refusal>(route));
    const DownloadRoute& chosen = *routed;
    if (chosen.kind == DownloadRoute::Kind::page) {
        if (!preconditionsPass(head)) return;
        // A link checker's HEAD is no phone opening the page.
        const std::string& page = content_->pages[static_cast<std::size_t>(language())];
        if (headOnly_) {
            answer(200, page, true, pageLines());
        } else {
            servePage(page);
        }
    } else if (content_->items[chosen.index].isText) {
        serveText(chosen.index, head);
    } else if (content_->items[chosen.index].isFolder) {
        serveFolder(chosen.index, head);
    } else {
        serveFile(chosen.index, head);
    }
}

void DownloadConnection::answer(const Refusal& refusal) {
    answer(refusal.status, formatted(language(), refusal.message, {refusal.argument}));
}

void DownloadConnection::answer(int status, std::string_view message, bool html,
                                std::string_view extraLines) {
    if (!headOnly_) {
        respond(status, message, html, extraLines);
        return;
    }
    // The whole response is built and then cut to its head, so a HEAD gets the same header lines
    // as a GET. body_ is empty, so the connection ends once this is sent.
    beginStreaming();
    sendStreamed(headOnly(buildResponse(status, message, html, extraLines)));
}

bool DownloadConnection::preconditionsPass(const RequestHead& head, std::optional<std::string_view> entityTag,
                                           std::optional<std::int64_t> lastModified) {
    if (preconditionsHold(head.header("if-match"), head.header("if-unmodified-since"), entityTag,
                          lastModified))
        return true;
    // The refusal goes out here; a caller that gets false has nothing left to do but return.
    answer(412, translated(language(), messages::itemChanged));
    return false;
}

void DownloadConnection::serveFile(std::size_t index, const RequestHead& head) {
    const SharedItem& item = content_->items[index];
    // The item itself, never something a link or a swapped folder now puts in its place.
    auto opened = openItem(item);
    UniqueFd fd = opened ? std::move(*opened) : UniqueFd();
    struct stat info;
    // Asks the open descriptor, not the path, so the facts are those of the very file that will be
    // read. Anything but a regular file ends in the same 404 as one that cannot be opened.
    if (fd && (fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))) fd.reset();
    if (!fd) {
        answer(404, translated(language(), messages::noSuchFile));
        return;
    }
    const auto size = static_cast<std::uint64_t>(info.st_size);
    const std::string tag = entityTag(info);
    if (!preconditionsPass(head, tag, info.st_mtim.tv_sec)) return;
    RangeChoice range = chooseRange(head.header("range"), head.header("if-range"), size, tag);
    if (std::holds_alternative<Unsatisfiable>(range)) {
        answer(416, translated(language(), messages::rangeNotSatisfiable), false,
               "Content-Range: bytes */" + std::to_string(size));
        return;
    }
    std::string extra = "Content-Disposition: " + contentDisposition(content_->names[index]) +
                        "\r\nAccept-Ranges: bytes\r\nETag: " + tag +
                        "\r\nLast-Modified: " + httpDate(info.st_mtim.tv_sec);
    int status = 200;
    FileBody body{std::move(fd), 0, size, FileState::of(info)};
    // Both ends of a range are inclusive: 100-199 of 1000 bytes gives offset 100, 100 bytes
    // remaining and "bytes 100-199/1000".
    if (auto* part = std::get_if<ByteRange>(&range)) {
        status = 206;
        body.offset = part->first;
        body.remaining = part->last - part->first + 1;
        extra += "\r\nContent-Range: bytes " + std::to_string(part->first) + "-" +
                 std::to_string(part->last) + "/" + std::to_string(size);
    }
    beginStreaming();
    const std::string first = buildHead(status, octetStream, body.remaining, extra);
    // Returns before item_ and body_ are set, so the descriptor closes with the local body and
    // nothing is counted as downloaded.
    if (headOnly_) {
        sendStreamed(first);
        return;
    }
    // A range that spans the whole file, such as 0-999 of 1000 bytes, still counts as whole
    // although its status is 206.
    item_ = index;
    // A range that merely ends at the last byte is a slice (a download manager's last one), not
    // the file: only the whole file on this connection counts as downloaded.
    wholeItem_ = body.offset == 0 && body.remaining == size;
    body_ = std::move(body);
    sendStreamed(first);
}

void DownloadConnection::serveText(std::size_t index, const RequestHead& head) {
    if (!preconditionsPass(head)) return;
    // Small and held in memory: always the whole text, which is the item downloaded.
    const std::string& text = content_->items[index].text;
    beginStreaming();
    const std::string first = buildHead(200, "text/plain; charset=utf-8", text.size(),
                                        "Content-Disposition: " + contentDisposition(content_->names[index]));
    if (headOnly_) {
        sendStreamed(first);
        return;
    }
    item_ = index;
    wholeItem_ = true;
    // Head and text go in one send and body_ stays empty, so the next continueBody() finds the
    // body ended and records the item.
    sendStreamed(first + text);
}

void DownloadConnection::serveFolder(std::size_t index, const RequestHead& head) {
    auto folder = openItem(content_->items[index]);
    // Preconditions are judged just for a folder that opened; one that did not goes on to
    // startZip() and its 404.
    if (folder && !preconditionsPass(head)) return;
    if (folder && content_->sizedZips && walkQueue_ != nullptr) {
        // The walk reads the whole tree before the answer: on a queue of its own, so that this
        // one goes on answering pages and sending other downloads meanwhile.
        waitForWork();
        // Shared, so that the lambda can be copied and the descriptor still be moved out of it,
        // which a directly captured value in a non-mutable lambda would not allow.
        auto fd = std::make_shared<UniqueFd>(std::move(*folder));
        // The walk holds a weak pointer and the queue itself, not this, so a connection may end
        // and be destroyed while its folder is still being read.
        walkQueue_->post([weak = weakAs<DownloadConnection>(), &queue = queue_, fd, index] {
            auto stream = std::make_shared<Result<std::unique_ptr<ZipStream>>>(
                ZipStream::openSized(std::move(*fd), limits::maxSizedZipEntries));
            // Goes back to the connection's own queue, the one its members run on. If the
            // connection has ended by then, the stream is dropped with the lambda.
            queue.post([weak, stream, index] {
                auto self = weak.lock();
                if (!self || self->isDone()) return;
                self->doneWaiting();
                self->startZip(index, std::move(*stream));
            });
        });
        return;
    }
    startZip(index, !folder ? folder.error()
                    : content_->sizedZips
                        ? ZipStream::openSized(std::move(*folder), limits::maxSizedZipEntries)
                        : ZipStream::open(std::move(*folder)));
}

void DownloadConnection::startZip(std::size_t index, Result<std::unique_ptr<ZipStream>> stream) {
    if (!stream) {
        answer(404, translated(language(), messages::noSuchFile));
        return;
    }
    beginStreaming();
    // With its length known the archive goes out as it is, so the phone can show the progress.
    const std::optional<std::uint64_t> length = (*stream)->length();
    // The head announces either a length or chunked encoding, and ZipBody's chunked flag is set
    // from the same length, so that head and framing agree.
    std::string first = buildHead(200, octetStream, length,
                                  "Content-Disposition: " + contentDisposition(content_->names[index]) +
                                      (length ? "" : "\r\nTransfer-Encoding: chunked"));
    if (headOnly_) {
        sendStreamed(first);
        return;
    }
    item_ = index;
    wholeItem_ = true;
    body_ = ZipBody{std::move(*stream), false, !length};
    std::string piece;
    // The first piece is taken before the head is sent, so an archive that fails right away ends
    // the connection without a 200 having gone out.
    if (nextZipPiece(piece)) {
        cancel();
        return;
    }
    sendStreamed(first + piece);
}

// Appends to piece, framed if need be, and returns an error without marking the archive ended.
std::error_code DownloadConnection::nextZipPiece(std::string& piece) {
    if (auto* zip = std::get_if<ZipBody>(&body_)) {
        if (zip->ended) return {};
        std::string data;
        if (std::error_code error = zip->stream->next(data)) return error;
        if (!zip->chunked) {
            // With a length promised the bytes go out bare; framing would add bytes that the
            // length does not count.
            piece += data;
        } else if (!data.empty()) {
            frameChunk(piece, data);
        }
        // The end marker travels with the last data in the same piece. ended is set before that
        // piece is sent, so its completion finds nothing more to do.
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
    // Without a body in body_, everything went out with the first send: a text, or an answer to
    // HEAD.
    return true;
}

void DownloadConnection::sendStreamed(std::string bytes) {
    // The callback holds the connection weakly, so a send under way does not keep it alive, and
    // does nothing once the connection is done.
    connection().send(std::move(bytes), [weak = weakAs<DownloadConnection>()](std::error_code error) {
        auto self = weak.lock();
        if (self && !self->isDone()) self->continueBody(error);
    });
}

void DownloadConnection::sendFilePiece(FileBody& file) {
    // The split here also keeps the subtraction below above zero, so count is at least one byte.
    if (file.remaining <= limits::sendPieceSize) {
        sendLastFilePiece(file);
        return;
    }
    std::weak_ptr<DownloadConnection> weak = weakAs<DownloadConnection>();
    // Leaves at least sendPieceSize bytes for the checked last piece. If that were 100 and a file
    // piece 400, then 1000 bytes would go as 400, 400, 100 and a last 100.
    const auto count = static_cast<std::size_t>(
        std::min<std::uint64_t>(file.remaining - limits::sendPieceSize, limits::sendFilePieceSize));
    // The length was promised in the head; a file that shrank meanwhile fails the send, and one
    // rewritten meanwhile is noticed after the piece, and either cuts the download short.
    connection().sendFile(file.fd.get(), file.offset, count, [weak](std::size_t sent, std::error_code error) {
        auto self = weak.lock();
        if (!self || self->isDone()) return;
        // Looks the body up again instead of keeping the reference, since release() may have
        // emptied body_ while the send ran.
        if (auto* file = std::get_if<FileBody>(&self->body_); file && !error) {
            // Advances by what was sent, not by what was asked, so a short send continues where it
            // stopped. The min keeps the unsigned remainder from wrapping below zero.
            file->offset += sent;
            file->remaining -= std::min<std::uint64_t>(sent, file->remaining);
            if (!unchangedSince(file->fd.get(), file->state))
                error = std::make_error_code(std::errc::io_error);
        }
        self->continueBody(error);
    });
}

// Bytes handed to the socket are beyond recall, so the last ones are held back until the file
// is known to be unchanged after they were read: a file that changed at any time during the
// download never arrives as if it were whole.
void DownloadConnection::sendLastFilePiece(FileBody& file) {
    std::string piece(static_cast<std::size_t>(file.remaining), '\0');
    std::size_t got = 0;
    // One read may return less than asked, so it goes on until the piece is full. A signal just
    // repeats the read; end of file or an error leaves got short, which cancels below.
    while (got < piece.size()) {
        const ssize_t count = ::pread(file.fd.get(), piece.data() + got, piece.size() - got,
                                      static_cast<off_t>(file.offset + got));
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        got += static_cast<std::size_t>(count);
    }
    // The check must come after the reading: done before, it would miss a change made between the
    // two.
    if (got < piece.size() || !unchangedSince(file.fd.get(), file.state)) {
        cancel();
        return;
    }
    file.offset += got;
    // Set before the send, so that its completion finds the body ended.
    file.remaining = 0;
    sendStreamed(std::move(piece));
}

void DownloadConnection::continueBody(std::error_code error) {
    if (error) {
        cancel();
        return;
    }
    keepAlive();
    if (bodyEnded()) {
        // Reached after the last bytes went out without error; a cancelled or partial download
        // leaves completedItem_ empty.
        if (wholeItem_) completedItem_ = item_;
        endAfterAnswer();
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

void DownloadConnection::release() {
    // Destroys the file or zip body held, and with it the descriptor or stream, without waiting
    // for the connection object to go.
    body_ = std::monostate{};
}

void DownloadConnection::reportEnd() {
    // Taken out before the call, so a second call, even from within the callback, reports nothing.
    // The explicit null is needed because a moved-from std::function is not guaranteed to be
    // empty.
    auto finished = std::move(finished_);
    finished_ = nullptr;
    if (finished) finished(completedItem_);
}

} // namespace quindle
