#include "upload/UploadConnection.h"

#include "http/Decoding.h"
#include "http/Limits.h"
#include "http/Messages.h"
#include "http/RequestHead.h"
#include "http/Response.h"
#include "http/Uuid.h"
#include "net/Connection.h"
#include "net/IdleTimer.h"
#include "net/WorkQueue.h"
#include "upload/Admission.h"
#include "upload/DiskError.h"
#include "upload/DriveRoom.h"
#include "upload/FileWrite.h"
#include "upload/Route.h"
#include "upload/UnfinishedUploads.h"
#include "upload/UploadLimits.h"
#include "upload/UploadMessages.h"
#include "upload/UploadPage.h"

#include <algorithm>
#include <utility>

namespace quindle {

UploadConnection::UploadConnection(std::shared_ptr<Connection> connection, WorkQueue& queue,
                                   std::string directory, std::string authority, std::string_view token,
                                   std::chrono::steady_clock::duration idleTimeout)
    : RequestConnection(std::move(connection), queue, std::move(authority), token, idleTimeout),
      directory_(std::move(directory)), queue_(queue) {}

// The receiver cancels first; one dropped without that still gives its file back.
UploadConnection::~UploadConnection() {
    if (upload_ && unfinished_) unfinished_->pause(*upload_, true);
    releaseTemporaryFile(fd_, temporary_);
}

SysFd& UploadConnection::file() {
    return upload_ ? upload_->fd : fd_;
}

std::size_t UploadConnection::nextReadSize() const {
    // One byte past the body shows a body longer than its Content-Length.
    if (pipe_)
        return static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(pipe_->capacity), remaining_ + 1));
    // A body read stops at the next multiple of the read size in the file, so after
    // the bytes that came with the head every write covers whole pages.
    std::size_t maximum = limits::readSize;
    if (parsed_) maximum -= static_cast<std::size_t>((fileStart_ + size_ - remaining_) % limits::readSize);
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
    auto moved = moveFromPipe(file(), pipe_->readEnd.get(), count);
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
    const auto chosen = std::get<UploadRoute>(route);
    if (chosen == UploadRoute::page) {
        servePage(uploadPage());
        return false;
    }
    if (chosen == UploadRoute::piece || chosen == UploadRoute::pieceState ||
        chosen == UploadRoute::pieceCancel) {
        const std::string_view id = *uploadIdOf(head.path, prefix());
        if (!unfinished_) {
            respond(404, messages::noSuchRoute);
            return false;
        }
        if (chosen == UploadRoute::pieceState) {
            answerState(id);
            return false;
        }
        if (chosen == UploadRoute::pieceCancel) {
            cancelUpload(id);
            return false;
        }
        return startPiece(head, id);
    }
    if (chosen == UploadRoute::text) {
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
    size_ = remaining_ = fileSize_ = admission.size;
    auto created = makeTemporaryFile(size_);
    if (!created) return false;
    fd_ = std::move(created->fd);
    temporary_ = std::move(created->path);
    return true;
}

bool UploadConnection::startPiece(const RequestHead& head, std::string_view id) {
    auto admitted = admitPiece(head);
    if (auto* refusal = std::get_if<Refusal>(&admitted)) {
        respond(refusal->status, refusal->message);
        return false;
    }
    auto& piece = std::get<Piece>(admitted);
    UnfinishedUpload* upload = unfinished_->find(id);
    if (!upload) {
        if (const auto* saved = unfinished_->saved(id)) {
            respondHeld(409, std::string(messages::savedPrefix) + saved->name, saved->size);
            return false;
        }
        // Bytes past the start of a file the computer never had, or no longer has, would leave a gap.
        if (piece.offset != 0) {
            respondHeld(409, messages::unknownUpload, 0);
            return false;
        }
        upload = createUpload(id, piece);
        if (!upload) return false;
        createdUpload_ = true;
    } else if (upload->saving) {
        respondHeld(409, messages::uploadSaving, upload->size);
        return false;
    } else if (upload->name != piece.filename || upload->size != piece.size) {
        respondHeld(409, messages::otherFile, upload->held);
        return false;
    } else if (upload->held != piece.offset) {
        respondHeld(409, messages::wrongOffset, upload->held);
        return false;
    } else if (!upload->reserved && !reserveRest(*upload)) {
        return false;
    }
    unfinished_->claim(*upload, [weak = weakAs<UploadConnection>()] {
        if (auto self = weak.lock()) self->loseUpload();
    });
    upload_ = upload;
    pieceId_ = upload->id;
    // A phone back on the Wi-Fi may have another address; the row names the one sending now.
    upload_->peer = peerAddress();
    filename_ = std::move(piece.filename);
    fileStart_ = piece.offset;
    fileSize_ = piece.size;
    size_ = remaining_ = piece.length;
    return true;
}

bool UploadConnection::hasRoom(std::int64_t size) {
    // Told now, the phone stops sending; learnt at a failing write, it would have sent the whole body.
    if (auto noRoom = checkRoom(directory_, size)) {
        failure_ = noRoomMessage(*noRoom);
        respond(noRoom->kind == NoRoom::Kind::space ? 507 : 413, *failure_);
        return false;
    }
    return true;
}

void UploadConnection::refuseReservation() {
    failure_ = std::string(messages::cannotReserve);
    respond(507, *failure_);
}

std::optional<TemporaryFile> UploadConnection::makeTemporaryFile(std::int64_t size) {
    if (!hasRoom(size)) return std::nullopt;
    auto created = createTemporaryFile(directory_);
    if (!created) {
        failDisk(diskFailureMessage(created.error()));
        return std::nullopt;
    }
    // Reserved now, an admitted file cannot run out of room near its end while other files
    // arrive, and the next admission's check counts its room as taken.
    if (!reserveSpace(created->fd, size)) {
        std::optional<std::string> path = std::move(created->path);
        releaseTemporaryFile(created->fd, path);
        refuseReservation();
        return std::nullopt;
    }
    return std::move(*created);
}

bool UploadConnection::reserveRest(UnfinishedUpload& upload) {
    if (hasRoom(upload.size - upload.held) && reserveSpace(upload.fd, upload.size)) {
        upload.reserved = true;
        return true;
    }
    if (!isResponding()) refuseReservation();
    // The page forgets an id refused this way and starts over; the bytes held would only take
    // room from that new start.
    const std::string id = upload.id;
    unfinished_->cancel(id);
    return false;
}

UnfinishedUpload* UploadConnection::createUpload(std::string_view id, const Piece& piece) {
    if (auto refusal = unfinished_->refusal(piece.size)) {
        respond(refusal->status, refusal->message);
        return nullptr;
    }
    auto created = makeTemporaryFile(piece.size);
    if (!created) return nullptr;
    UnfinishedUpload upload;
    upload.id = std::string(id);
    upload.name = piece.filename;
    upload.size = piece.size;
    upload.fd = std::move(created->fd);
    upload.temporary = std::move(created->path);
    upload.peer = peerAddress();
    upload.reserved = true;
    return &unfinished_->add(std::move(upload));
}

void UploadConnection::answerState(std::string_view id) {
    auto answer = [&](std::string_view message, std::int64_t held, std::int64_t size) {
        respond(200, message, false,
                "Upload-Offset: " + std::to_string(held) + "\r\nUpload-Length: " + std::to_string(size));
    };
    if (const UnfinishedUpload* upload = unfinished_->find(id)) {
        if (upload->saving) {
            answer(messages::uploadSaving, upload->size, upload->size);
        } else {
            answer(messages::uploadHeld, upload->held, upload->size);
        }
    } else if (const auto* saved = unfinished_->saved(id)) {
        answer(std::string(messages::savedPrefix) + saved->name, saved->size, saved->size);
    } else {
        respond(404, messages::unknownUpload);
    }
}

void UploadConnection::cancelUpload(std::string_view id) {
    switch (unfinished_->cancel(id)) {
    case UnfinishedUploads::Cancel::cancelled:
        respond(200, messages::uploadCancelled);
        break;
    case UnfinishedUploads::Cancel::unknown:
        respond(404, messages::unknownUpload);
        break;
    case UnfinishedUploads::Cancel::saving:
        // Too late to cancel: the file is whole and is being named.
        respondHeld(409, messages::uploadSaving, unfinished_->find(id)->size);
        break;
    }
}

void UploadConnection::respondHeld(int status, std::string_view message, std::int64_t held) {
    respond(status, message, false, "Upload-Offset: " + std::to_string(held));
}

void UploadConnection::loseUpload() {
    upload_ = nullptr;
    cancel();
}

std::unique_ptr<UnfinishedUpload> UploadConnection::takeUpload() {
    if (!upload_) return nullptr;
    auto owned = unfinished_->take(upload_->id);
    upload_ = nullptr;
    return owned;
}

void UploadConnection::writeBody(std::span<const std::uint8_t> data) {
    if (!fitsBody(data.size())) return;
    if (isText_) {
        text_.append(reinterpret_cast<const char*>(data.data()), data.size());
        advance(data.size());
        return;
    }
    if (std::error_code error = writeChunk(file(), data)) {
        failDisk(diskFailureMessage(error));
        return;
    }
    advance(data.size());
}

bool UploadConnection::fitsBody(std::size_t count) {
    if (remaining_ >= static_cast<std::int64_t>(count)) return true;
    refuseLength();
    return false;
}

void UploadConnection::refuseLength() {
    // The page forgets an id that was refused, so one this request started would hold its file
    // and its reserved room until the receiver stops.
    if (createdUpload_)
        if (auto owned = takeUpload()) releaseTemporaryFile(owned->fd, owned->temporary);
    respond(400, messages::lengthMismatch);
}

void UploadConnection::advance(std::size_t count) {
    std::int64_t before = fileStart_ + size_ - remaining_;
    remaining_ -= static_cast<std::int64_t>(count);
    if (upload_) upload_->held += static_cast<std::int64_t>(count);
    if (remaining_ == 0) {
        // A read may end exactly where the body does (the pipe full, a read size reached) with
        // more already sent behind it: one byte past the body shows a longer one.
        if (connection().hasUnreadBytes()) {
            refuseLength();
            return;
        }
        if (isText_) {
            commitText();
        } else if (fileStart_ + size_ == fileSize_) {
            commit();
        } else {
            pieceAnswered_ = true;
            respondHeld(200, messages::pieceHeld, upload_->held);
        }
        return;
    }
    if (isText_) return;
    std::int64_t written = fileStart_ + size_ - remaining_;
    if (written / limits::writeBehindSize > before / limits::writeBehindSize) {
        std::int64_t end = written / limits::writeBehindSize * limits::writeBehindSize;
        startWriteBack(file(), end - limits::writeBehindSize, limits::writeBehindSize);
    }
}

namespace {

// The file the disk work owns from here: a cancel of the connection meanwhile cannot remove it.
struct CommitWork {
    SysFd fd;
    std::optional<std::string> temporary;
    std::string directory;
    std::string filename;

    Result<CommittedFile> run() {
        auto committed = commitFile(fd, temporary, directory, filename);
        releaseTemporaryFile(fd, temporary);
        return committed;
    }
};

} // namespace

void UploadConnection::commit() {
    auto work = std::make_shared<CommitWork>();
    std::string savedId;
    if (upload_) {
        // The id stays in the table, saving, until the file is named or refused: asked meanwhile,
        // it answers with every byte held instead of as an upload the computer never had.
        work->fd = std::move(upload_->fd);
        work->temporary = std::exchange(upload_->temporary, std::nullopt);
        savedId = upload_->id;
        savingSerial_ = upload_->serial;
        unfinished_->startSaving(*upload_);
        upload_ = nullptr;
    } else {
        work->fd = std::move(fd_);
        work->temporary = std::exchange(temporary_, std::nullopt);
    }
    work->directory = directory_;
    work->filename = filename_;
    if (!commitQueue_) {
        committed(work->run(), std::move(savedId));
        return;
    }
    // The sync of a whole file takes milliseconds to seconds; meanwhile this queue reads the next
    // file's bytes, and the two syncs share the disk's time.
    committing_ = true;
    waitForWork();
    commitQueue_->post([self = std::static_pointer_cast<UploadConnection>(shared_from_this()), work,
                        savedId = std::move(savedId)]() mutable {
        auto outcome = work->run();
        auto& queue = self->queue_;
        queue.post(
            [self = std::move(self), outcome = std::move(outcome), savedId = std::move(savedId)]() mutable {
                self->committed(std::move(outcome), std::move(savedId));
            });
    });
}

void UploadConnection::committed(Result<CommittedFile> outcome, std::string savedId) {
    committing_ = false;
    if (!isDone()) doneWaiting();
    if (!savedId.empty() && unfinished_)
        unfinished_->savingEnded(savedId, savingSerial_,
                                 outcome ? std::optional(outcome->name) : std::nullopt);
    if (!outcome) {
        failDisk(diskFailureMessage(outcome.error()));
    } else {
        // Dated after the name is made and on disk.
        completedFile_ = receivedNow(outcome->path, fileSize_);
        respond(201, std::string(messages::savedPrefix) + outcome->name);
    }
    // Ended while the disk worked (a stop): the file is on disk all the same, and is told now.
    if (std::exchange(endWaits_, false)) reportEnd();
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
    // A file that could not be written is not kept for a later piece.
    if (auto owned = takeUpload()) releaseTemporaryFile(owned->fd, owned->temporary);
    failure_ = std::string(message);
    respond(500, message);
}

std::optional<UploadProgress> UploadConnection::progress() const {
    if (!parsed_ || isText_ || isDone() || isResponding()) return std::nullopt;
    // A file in pieces keeps its row under the page's id from one connection to the next.
    if (upload_) return UploadProgress{upload_->id, peerAddress(), filename_, upload_->held, fileSize_};
    // Whole and being made durable.
    if (committing_)
        return UploadProgress{pieceId_.empty() ? id() : pieceId_, peerAddress(), filename_, fileSize_,
                              fileSize_};
    return UploadProgress{id(), peerAddress(), filename_, size_ - remaining_, size_};
}

void UploadConnection::release() {
    // A file in pieces stays with what arrived, for the next request to continue.
    if (upload_) unfinished_->pause(*upload_, !pieceAnswered_);
    upload_ = nullptr;
    // After a commit the data keeps its final name; only the temporary one goes.
    releaseTemporaryFile(fd_, temporary_);
    pipe_.reset();
}

void UploadConnection::reportEnd() {
    if (committing_) {
        endWaits_ = true;
        return;
    }
    auto finished = std::move(finished_);
    finished_ = nullptr;
    if (finished) finished(std::move(completedFile_), std::move(failure_));
}

} // namespace quindle
