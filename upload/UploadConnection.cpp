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
    if (!body_) return;
    if (body_->upload && unfinished_) unfinished_->pause(*body_->upload, true);
    releaseTemporaryFile(body_->fd, body_->temporary);
}

std::int64_t UploadConnection::Body::position() const {
    return upload ? upload->held : taken;
}

SysFd& UploadConnection::Body::file() {
    return upload ? upload->fd : fd;
}

void UploadConnection::Body::advance(std::int64_t count) {
    if (upload) {
        upload->held += count;
    } else {
        taken += count;
    }
}

std::size_t UploadConnection::nextReadSize() const {
    // One byte past the body shows a body longer than its Content-Length.
    if (pipe_)
        return static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(pipe_->capacity), body_->remaining() + 1));
    // A body read stops at the next multiple of the read size in the file, so after
    // the bytes that came with the head every write covers whole pages.
    std::size_t maximum = limits::readSize;
    if (body_) maximum -= static_cast<std::size_t>(body_->position() % limits::readSize);
    return maximum;
}

void UploadConnection::consume(std::span<const std::uint8_t> data) {
    if (body_) {
        writeBody(data);
        return;
    }
    auto taken = takeHead(data);
    if (!taken) return;
    auto& [head, bytes] = *taken;
    if (!parse(head)) return;
    writeBody(bytes);
    if (!isResponding() && body_ && body_->kind != Body::Kind::text && body_->remaining() > 0) {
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
    auto moved = moveFromPipe(body_->file(), pipe_->readEnd.get(), count);
    if (!moved) {
        failDisk(diskFailureMessage(moved.error()));
        return;
    }
    if (*moved == PipeMove::copied) pipe_.reset();
    advance(count);
}

bool UploadConnection::parse(std::string_view bytes) {
    auto validated = validateHead(bytes, authority(), prefix());
    const auto* head = std::get_if<RequestHead>(&validated);
    if (!head) {
        respond(std::get<Refusal>(validated));
        return false;
    }
    auto route = routeUpload(*head, prefix());
    const auto* chosen = std::get_if<RoutedUpload>(&route);
    if (!chosen) {
        respond(std::get<Refusal>(route));
        return false;
    }
    if (!chosen->uploadId.empty() && !unfinished_) {
        respond(404, translated(language(), messages::noSuchRoute));
        return false;
    }
    switch (chosen->route) {
    case UploadRoute::page:
        servePage(uploadPage(language()));
        return false;
    case UploadRoute::upload:
        return serveUpload(*head);
    case UploadRoute::text:
        return serveText(*head);
    case UploadRoute::piece:
        return servePiece(*head, chosen->uploadId);
    case UploadRoute::pieceState:
        serveState(chosen->uploadId);
        return false;
    case UploadRoute::pieceCancel:
        serveCancel(chosen->uploadId);
        return false;
    }
    return false;
}

bool UploadConnection::serveUpload(const RequestHead& head) {
    auto admitted = admit(head);
    auto* admission = std::get_if<Admission>(&admitted);
    if (!admission) {
        respond(std::get<Refusal>(admitted));
        return false;
    }
    auto created = makeTemporaryFile(admission->size);
    if (!created) return false;
    Body& body = body_.emplace(Body{});
    body.kind = Body::Kind::file;
    body.end = admission->size;
    body.name = std::move(admission->filename);
    body.fd = std::move(created->fd);
    body.temporary = std::move(created->path);
    return true;
}

bool UploadConnection::serveText(const RequestHead& head) {
    auto admitted = admitText(head);
    const auto* length = std::get_if<std::int64_t>(&admitted);
    if (!length) {
        respond(std::get<Refusal>(admitted));
        return false;
    }
    Body& body = body_.emplace(Body{});
    body.kind = Body::Kind::text;
    body.end = *length;
    body.text.reserve(static_cast<std::size_t>(*length));
    return true;
}

bool UploadConnection::servePiece(const RequestHead& head, std::string_view id) {
    auto admitted = admitPiece(head);
    const auto* piece = std::get_if<Piece>(&admitted);
    if (!piece) {
        respond(std::get<Refusal>(admitted));
        return false;
    }
    bool created = false;
    UnfinishedUpload* upload = unfinished_->find(id);
    if (!upload) {
        if (const auto* saved = unfinished_->saved(id)) {
            respondHeld(409, formatted(language(), messages::saved, {saved->name}), saved->size);
            return false;
        }
        // Bytes past the start of a file the computer never had, or no longer has, would leave a gap.
        if (piece->offset != 0) {
            respondHeld(409, translated(language(), messages::unknownUpload), 0);
            return false;
        }
        upload = createUpload(id, *piece);
        if (!upload) return false;
        created = true;
    } else if (upload->saving) {
        respondHeld(409, translated(language(), messages::uploadSaving), upload->size);
        return false;
    } else if (upload->name != piece->filename || upload->size != piece->size) {
        respondHeld(409, translated(language(), messages::otherFile), upload->held);
        return false;
    } else if (upload->held != piece->offset) {
        respondHeld(409, translated(language(), messages::wrongOffset), upload->held);
        return false;
    } else if (!upload->reserved && !reserveRest(*upload)) {
        return false;
    }
    unfinished_->claim(*upload, [weak = weakAs<UploadConnection>()] {
        if (auto self = weak.lock()) self->loseUpload();
    });
    // A phone back on the Wi-Fi may have another address; the row names the one sending now.
    upload->peer = peerAddress();
    Body& body = body_.emplace(Body{});
    body.kind = Body::Kind::piece;
    body.end = piece->offset + piece->length;
    body.upload = upload;
    body.created = created;
    return true;
}

bool UploadConnection::hasRoom(std::int64_t size) {
    // Told now, the phone stops sending; learnt at a failing write, it would have sent the whole body.
    if (auto noRoom = checkRoom(directory_, size)) {
        failure_ = noRoomMessage(reportLanguage_, *noRoom);
        respond(noRoom->kind == NoRoom::Kind::space ? 507 : 413, noRoomMessage(language(), *noRoom));
        return false;
    }
    return true;
}

void UploadConnection::refuseReservation() {
    failure_ = std::string(translated(reportLanguage_, messages::cannotReserve));
    respond(507, translated(language(), messages::cannotReserve));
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
        respond(*refusal);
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

void UploadConnection::serveState(std::string_view id) {
    auto answer = [&](std::string_view message, std::int64_t held, std::int64_t size) {
        respond(200, message, false,
                "Upload-Offset: " + std::to_string(held) + "\r\nUpload-Length: " + std::to_string(size));
    };
    if (const UnfinishedUpload* upload = unfinished_->find(id)) {
        if (upload->saving) {
            answer(translated(language(), messages::uploadSaving), upload->size, upload->size);
        } else {
            answer(translated(language(), messages::uploadHeld), upload->held, upload->size);
        }
    } else if (const auto* saved = unfinished_->saved(id)) {
        answer(formatted(language(), messages::saved, {saved->name}), saved->size, saved->size);
    } else {
        respond(404, translated(language(), messages::unknownUpload));
    }
}

void UploadConnection::serveCancel(std::string_view id) {
    switch (unfinished_->cancel(id)) {
    case UnfinishedUploads::Cancel::cancelled:
        respond(200, translated(language(), messages::uploadCancelled));
        break;
    case UnfinishedUploads::Cancel::unknown:
        respond(404, translated(language(), messages::unknownUpload));
        break;
    case UnfinishedUploads::Cancel::saving:
        // Too late to cancel: the file is whole and is being named.
        respondHeld(409, translated(language(), messages::uploadSaving), unfinished_->find(id)->size);
        break;
    }
}

void UploadConnection::respondHeld(int status, std::string_view message, std::int64_t held) {
    respond(status, message, false, "Upload-Offset: " + std::to_string(held));
}

void UploadConnection::loseUpload() {
    if (body_) body_->upload = nullptr;
    cancel();
}

std::unique_ptr<UnfinishedUpload> UploadConnection::takeUpload() {
    if (!body_ || !body_->upload) return nullptr;
    auto owned = unfinished_->take(body_->upload->id);
    body_->upload = nullptr;
    return owned;
}

void UploadConnection::writeBody(std::span<const std::uint8_t> data) {
    if (!fitsBody(data.size())) return;
    if (body_->kind == Body::Kind::text) {
        body_->text.append(reinterpret_cast<const char*>(data.data()), data.size());
        advance(data.size());
        return;
    }
    if (std::error_code error = writeChunk(body_->file(), data)) {
        failDisk(diskFailureMessage(error));
        return;
    }
    advance(data.size());
}

bool UploadConnection::fitsBody(std::size_t count) {
    if (body_->remaining() >= static_cast<std::int64_t>(count)) return true;
    refuseLength();
    return false;
}

void UploadConnection::refuseLength() {
    // The page forgets an id that was refused, so one this request started would hold its file
    // and its reserved room until the receiver stops.
    if (body_ && body_->created)
        if (auto owned = takeUpload()) releaseTemporaryFile(owned->fd, owned->temporary);
    respond(400, translated(language(), messages::lengthMismatch));
}

void UploadConnection::advance(std::size_t count) {
    Body& body = *body_;
    const std::int64_t before = body.position();
    body.advance(static_cast<std::int64_t>(count));
    if (body.remaining() == 0) {
        // A read may end exactly where the body does (the pipe full, a read size reached) with
        // more already sent behind it: one byte past the body shows a longer one.
        if (connection().hasUnreadBytes()) {
            refuseLength();
            return;
        }
        if (body.kind == Body::Kind::text) {
            commitText();
        } else if (body.kind == Body::Kind::file || body.end == body.upload->size) {
            commit();
        } else {
            body.rests = true;
            respondHeld(200, translated(language(), messages::pieceHeld), body.upload->held);
        }
        return;
    }
    if (body.kind == Body::Kind::text) return;
    const std::int64_t written = body.position();
    if (written / limits::writeBehindSize > before / limits::writeBehindSize) {
        std::int64_t end = written / limits::writeBehindSize * limits::writeBehindSize;
        startWriteBack(body.file(), end - limits::writeBehindSize, limits::writeBehindSize);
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
    Body body = std::move(*body_);
    body_.reset();
    auto work = std::make_shared<CommitWork>();
    Saving saving;
    if (body.upload) {
        // The id stays in the table, saving, until the file is named or refused: asked meanwhile,
        // it answers with every byte held instead of as an upload the computer never had.
        UnfinishedUpload& upload = *body.upload;
        work->fd = std::move(upload.fd);
        work->temporary = std::exchange(upload.temporary, std::nullopt);
        saving = Saving{upload.id, upload.name, upload.size, upload.serial, std::nullopt};
        unfinished_->startSaving(upload);
    } else {
        work->fd = std::move(body.fd);
        work->temporary = std::exchange(body.temporary, std::nullopt);
        saving = Saving{{}, std::move(body.name), body.end, 0, std::nullopt};
    }
    work->directory = directory_;
    work->filename = saving.name;
    saving_ = std::move(saving);
    if (!commitQueue_) {
        committed(work->run());
        return;
    }
    // The sync of a whole file takes milliseconds to seconds; meanwhile this queue reads the next
    // file's bytes, and the two syncs share the disk's time.
    waitForWork();
    commitQueue_->post(
        [self = std::static_pointer_cast<UploadConnection>(shared_from_this()), work]() mutable {
            auto outcome = work->run();
            auto& queue = self->queue_;
            queue.post([self = std::move(self), outcome = std::move(outcome)]() mutable {
                self->committed(std::move(outcome));
            });
        });
}

void UploadConnection::committed(Result<CommittedFile> outcome) {
    Saving& saved = *saving_;
    // Ended while the disk worked (a stop): the file is on disk all the same, and is told now.
    const bool endWaits = isDone();
    if (!endWaits) doneWaiting();
    if (!saved.uploadId.empty() && unfinished_)
        unfinished_->savingEnded(saved.uploadId, saved.serial,
                                 outcome ? std::optional(outcome->name) : std::nullopt);
    if (!outcome) {
        saving_.reset();
        failDisk(diskFailureMessage(outcome.error()));
    } else {
        // Dated after the name is made and on disk.
        saved.file = receivedNow(outcome->path, saved.size, peerAddress(), rowId(saved));
        respond(201, formatted(language(), messages::saved, {outcome->name}));
    }
    if (endWaits) reportEnd();
}

void UploadConnection::commitText() {
    // Checked whole: a read may end inside a character.
    if (!codePoints(body_->text)) {
        respond(400, translated(language(), messages::textNotUtf8));
        return;
    }
    if (auto received = std::exchange(textReceived_, nullptr)) received(std::move(body_->text));
    respond(201, translated(language(), messages::textReceived));
}

void UploadConnection::failDisk(std::string_view message) {
    // A file that could not be written is not kept for a later piece.
    if (auto owned = takeUpload()) releaseTemporaryFile(owned->fd, owned->temporary);
    failure_ = std::string(translated(reportLanguage_, message));
    respond(500, translated(language(), message));
}

std::optional<UploadProgress> UploadConnection::progress() const {
    if (isDone()) return std::nullopt;
    // Whole and being made durable; a file in pieces keeps its row under the page's id.
    if (saving_)
        return UploadProgress{rowId(*saving_), peerAddress(), saving_->name, saving_->size, saving_->size};
    if (!body_ || body_->kind == Body::Kind::text || isResponding()) return std::nullopt;
    if (body_->kind == Body::Kind::piece) {
        const UnfinishedUpload* upload = body_->upload;
        if (!upload) return std::nullopt;
        return UploadProgress{upload->id, peerAddress(), upload->name, upload->held, upload->size};
    }
    return UploadProgress{id(), peerAddress(), body_->name, body_->taken, body_->end};
}

void UploadConnection::release() {
    if (body_) {
        // A file in pieces stays with what arrived, for the next request to continue.
        if (body_->upload) unfinished_->pause(*body_->upload, !body_->rests);
        releaseTemporaryFile(body_->fd, body_->temporary);
        body_.reset();
    }
    pipe_.reset();
}

void UploadConnection::reportEnd() {
    if (saving_ && !saving_->file) return;
    std::optional<ReceivedFile> file;
    if (saving_) file = std::move(saving_->file);
    saving_.reset();
    auto finished = std::move(finished_);
    finished_ = nullptr;
    if (finished) finished(std::move(file), std::move(failure_));
}

} // namespace quindle
