#pragma once

#include "http/Limits.h"
#include "http/RequestConnection.h"
#include "share/FileState.h"
#include "share/SharedItem.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

namespace quindle {

class ZipStream;
struct RequestHead;

// What a share offers, fixed when the share begins: its items and the page listing them.
struct ShareContent {
    std::vector<SharedItem> items;
    std::vector<std::string> names; // download names, in item order
    // The page in each language, by the value of Language.
    std::array<std::string, 3> pages;
    // Folders go out with their length worked out first; only where that length is known to
    // be exact (ZipStream::layoutMatchesWriter), else chunked.
    bool sizedZips = true;

    ShareContent(std::vector<SharedItem> sharedItems, bool sizedZips);
};

// Serves one accepted connection of a share: reads one request, answers it once (the page, an
// item streamed from disk, or a refusal) and closes. Every member runs on the work queue.
class DownloadConnection final : public RequestConnection {
public:
    // Told, as the connection ends, which item went out whole, from its first byte to its last, if one did.
    using Finished = std::function<void(std::optional<std::size_t> completedItem)>;

    DownloadConnection(std::shared_ptr<Connection> connection, WorkQueue& queue,
                       std::shared_ptr<const ShareContent> content, std::string authority,
                       std::string_view token,
                       std::chrono::steady_clock::duration idleTimeout = limits::idleTimeout);
    ~DownloadConnection() override;

    // Called at most once, as the connection ends.
    void setFinished(Finished finished) { finished_ = std::move(finished); }
    // Where a folder is walked for its zip's length before the answer; without one, on the
    // work queue.
    void setWalkQueue(WorkQueue* queue) { walkQueue_ = queue; }

private:
    // A file's bytes from offset, sent one piece at a time, as long as the file stays as it was
    // when the head was made.
    struct FileBody {
        UniqueFd fd;
        std::uint64_t offset = 0;
        std::uint64_t remaining = 0;
        FileState state;
    };
    // A folder's archive, framed in chunks when its length was not known before it began.
    struct ZipBody {
        std::unique_ptr<ZipStream> stream;
        bool ended = false; // the archive's last piece has been taken
        bool chunked = true;
    };

    void consume(std::span<const std::uint8_t> data) override;
    void release() override;
    void reportEnd() override;
    void parse(std::string_view head);
    // Answers with a whole body, or for HEAD with its head alone.
    void answer(int status, std::string_view message, bool html = false, std::string_view extraLines = {});
    // A refusal in the request's language.
    void answer(const Refusal& refusal);
    // Whether the request's If-Match and If-Unmodified-Since let the item be served; answers 412
    // when they do not.
    bool preconditionsPass(const RequestHead& head, std::optional<std::string_view> entityTag = {},
                           std::optional<std::int64_t> lastModified = {});
    void serveFile(std::size_t index, const RequestHead& head);
    void serveFolder(std::size_t index, const RequestHead& head);
    void startZip(std::size_t index, Result<std::unique_ptr<ZipStream>> stream);
    void serveText(std::size_t index, const RequestHead& head);
    // Sends bytes; when they are out, sends the next piece of the body or ends.
    void sendStreamed(std::string bytes);
    void sendFilePiece(FileBody& file);
    // The file's last bytes, read here and checked before they go.
    void sendLastFilePiece(FileBody& file);
    // After a piece went out (or failed): the next piece, or the end.
    void continueBody(std::error_code error);
    std::error_code nextZipPiece(std::string& piece);
    bool bodyEnded() const;

    Finished finished_;
    WorkQueue& queue_;
    WorkQueue* walkQueue_ = nullptr;
    std::shared_ptr<const ShareContent> content_;
    std::variant<std::monostate, FileBody, ZipBody> body_;
    bool headOnly_ = false;           // a HEAD request: the answer's head goes, never its body
    std::optional<std::size_t> item_; // the item being sent
    bool wholeItem_ = false;          // the body being sent is the whole item
    std::optional<std::size_t> completedItem_;
};

} // namespace quindle
