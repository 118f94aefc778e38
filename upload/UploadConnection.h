#pragma once

#include "http/Limits.h"
#include "http/RequestConnection.h"
#include "net/Result.h"
#include "upload/BodyPipe.h"
#include "upload/FinalName.h"
#include "upload/ReceivedFile.h"
#include "upload/SysCalls.h"
#include "upload/TemporaryFile.h"
#include "upload/UploadProgress.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace quindle {

struct Piece;
struct RequestHead;
struct UnfinishedUpload;
class UnfinishedUploads;

// Serves one accepted connection: reads one request, answers it once, closes.
// Every member runs on the work queue.
class UploadConnection final : public RequestConnection {
public:
    using Finished = std::function<void(std::optional<ReceivedFile>, std::optional<std::string>)>;
    // A whole text in strict UTF-8, handed on as it is answered.
    using TextReceived = std::function<void(std::string)>;

    UploadConnection(std::shared_ptr<Connection> connection, WorkQueue& queue, std::string directory,
                     std::string authority, std::string_view token,
                     std::chrono::steady_clock::duration idleTimeout = limits::idleTimeout);
    ~UploadConnection() override;

    // Called at most once, as the connection ends.
    void setFinished(Finished finished) { finished_ = std::move(finished); }
    // Called at most once, for a text the connection accepted, before it ends.
    void setTextReceived(TextReceived received) { textReceived_ = std::move(received); }
    // Where files that arrive in pieces wait between requests; without it those routes answer 404.
    void setUnfinishedUploads(std::shared_ptr<UnfinishedUploads> uploads) {
        unfinished_ = std::move(uploads);
    }
    // Where the disk work that makes a whole file durable and names it runs, so this queue goes on
    // reading other phones' bytes meanwhile; without one it runs here. The queue must outlive the
    // work posted to it, and the connection's queue the answers it posts back.
    void setCommitQueue(WorkQueue* queue) { commitQueue_ = queue; }
    // The language of the failure handed to Finished: the computer's user reads it, not the phone's.
    void setReportLanguage(Language language) { reportLanguage_ = language; }
    // The body so far, while one is arriving: nothing before its head is admitted or once the
    // answer is under way.
    std::optional<UploadProgress> progress() const;

private:
    // What follows an admitted head and where its bytes go: a text kept here, a whole file in a
    // temporary file of its own, or a piece of a file that waits between requests in the registry,
    // which owns its descriptor, temporary name and the bytes it holds.
    struct Body {
        enum class Kind { text, file, piece };
        Kind kind = Kind::text;
        // Where this request's bytes end in the file or the text.
        std::int64_t end = 0;
        // The bytes a text or a whole file has so far.
        std::int64_t taken = 0;
        // A text's bytes.
        std::string text;
        // A whole file's name and temporary file.
        std::string name;
        SysFd fd;
        std::optional<std::string> temporary;
        // A piece's upload: null once another connection took it over, or this one took it out of
        // the registry.
        UnfinishedUpload* upload = nullptr;
        // This request started the upload: a refusal of it leaves no id behind.
        bool created = false;
        // Every byte of the piece came and was answered: the upload rests until the next one.
        bool rests = false;

        // Where the next byte goes.
        std::int64_t position() const;
        std::int64_t remaining() const { return end - position(); }
        SysFd& file();
        void advance(std::int64_t count);
    };

    // A whole file that the disk work makes durable and names: its row meanwhile, and once named
    // until the end is told, so that the window hears of the file before its row leaves a sample.
    struct Saving {
        // The upload it finishes, for a file in pieces; empty for a single upload.
        std::string uploadId;
        std::string name;
        std::int64_t size = 0;
        // Which upload of its id this is; see UnfinishedUpload::serial.
        std::uint64_t serial = 0;
        // Set when the disk work named the file.
        std::optional<ReceivedFile> file;
    };

    void consume(std::span<const std::uint8_t> data) override;
    std::size_t nextReadSize() const override;
    PipeRead nextReadPipe() const override;
    void consumePiped(std::size_t count) override;
    void release() override;
    void reportEnd() override;
    // True when a body follows the head; false with the answer under way.
    bool parse(std::string_view head);
    bool serveUpload(const RequestHead& head);
    bool serveText(const RequestHead& head);
    bool servePiece(const RequestHead& head, std::string_view id);
    void serveState(std::string_view id);
    void serveCancel(std::string_view id);
    // False, with the refusal under way, when the folder's drive has no room for size more bytes.
    bool hasRoom(std::int64_t size);
    void refuseReservation();
    // The temporary file for a body of size bytes with its room reserved, or nothing with the
    // refusal under way.
    std::optional<TemporaryFile> makeTemporaryFile(std::int64_t size);
    // Reserves again the rest of a paused upload, or refuses it and forgets the id.
    bool reserveRest(UnfinishedUpload& upload);
    // The new upload a first piece starts, or null with the refusal under way.
    UnfinishedUpload* createUpload(std::string_view id, const Piece& piece);
    void respondHeld(int status, std::string_view message, std::int64_t held);
    // Another connection took the upload over, or it was cancelled: this one ends without it.
    void loseUpload();
    // Takes the upload out of the registry: its file is this connection's to name or remove now.
    std::unique_ptr<UnfinishedUpload> takeUpload();
    void writeBody(std::span<const std::uint8_t> data);
    // False, with the answer under way, when count is more than the body has left.
    bool fitsBody(std::size_t count);
    // A body longer than it said, or bytes behind it: refused, and an id it started forgotten.
    void refuseLength();
    // count more bytes of the body are in the file.
    void advance(std::size_t count);
    void commit();
    // Back on the work queue with the outcome of the disk work.
    void committed(Result<CommittedFile> outcome);
    void commitText();
    void failDisk(std::string_view message);
    // The id of a saving file's row: the page's for a file in pieces, this connection's otherwise.
    const std::string& rowId(const Saving& saving) const {
        return saving.uploadId.empty() ? id() : saving.uploadId;
    }

    Finished finished_;
    TextReceived textReceived_;
    std::string directory_;
    std::shared_ptr<UnfinishedUploads> unfinished_;
    WorkQueue* commitQueue_ = nullptr;
    WorkQueue& queue_;
    // From an admitted head until its last byte.
    std::optional<Body> body_;
    // From the last byte until the disk work is back, even past the connection's end, which is
    // told only then; for a file it named, until that end is told.
    std::optional<Saving> saving_;
    // Empty before the body, where no pipe could be made, or where the file takes no spliced bytes.
    std::optional<BodyPipe> pipe_;
    std::optional<std::string> failure_;
    Language reportLanguage_ = Language::simplifiedChinese;
};

} // namespace quindle
