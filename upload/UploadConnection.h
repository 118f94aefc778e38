#pragma once

#include "http/Limits.h"
#include "http/RequestConnection.h"
#include "upload/BodyPipe.h"
#include "upload/ReceivedFile.h"
#include "upload/SysCalls.h"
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
    // The body so far, while one is arriving: nothing before its head is admitted or once the
    // answer is under way.
    std::optional<UploadProgress> progress() const;

private:
    void consume(std::span<const std::uint8_t> data) override;
    std::size_t nextReadSize() const override;
    PipeRead nextReadPipe() const override;
    void consumePiped(std::size_t count) override;
    void release() override;
    void reportEnd() override;
    bool parse(std::string_view head);
    void writeBody(std::span<const std::uint8_t> data);
    // False, with the answer under way, when count is more than the body has left.
    bool fitsBody(std::size_t count);
    // count more bytes of the body are in the file.
    void advance(std::size_t count);
    void commit();
    void commitText();
    void failDisk(std::string_view message);

    Finished finished_;
    TextReceived textReceived_;
    std::string directory_;
    bool parsed_ = false;
    std::int64_t remaining_ = 0;
    std::int64_t size_ = 0;
    std::string filename_;
    // A text's body is kept here instead of in a file.
    bool isText_ = false;
    std::string text_;
    SysFd fd_;
    // Empty before the body, where no pipe could be made, or where the file takes no spliced bytes.
    std::optional<BodyPipe> pipe_;
    std::optional<std::string> temporary_;
    std::optional<ReceivedFile> completedFile_;
    std::optional<std::string> failure_;
};

} // namespace quindle
