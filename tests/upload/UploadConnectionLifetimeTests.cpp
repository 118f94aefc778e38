#include "net/Connection.h"
#include "net/WorkQueue.h"
#include "upload/TemporaryFile.h"
#include "upload/UploadConnection.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace quindle {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A connection without a network: hands over its bytes at the first read and then stays
// quiet, as a phone does that stalls in the middle of a body.
class StalledConnection final : public Connection {
public:
    StalledConnection(WorkQueue& queue, std::string bytes) : queue_(queue), bytes_(std::move(bytes)) {}

    void setFailedHandler(std::function<void(std::error_code)>) override {}
    void start() override {}
    void receive(std::size_t maximum, ReceiveHandler handler) override {
        if (delivered_) return;
        delivered_ = true;
        queue_.post([this, maximum, handler] {
            handler(std::span(reinterpret_cast<const std::uint8_t*>(bytes_.data()),
                              std::min(maximum, bytes_.size())),
                    false, {});
        });
    }
    void send(std::string, SendHandler) override {}
    void sendFile(int, std::uint64_t, std::size_t, FileSentHandler) override {}
    void cancel() override {}

private:
    WorkQueue& queue_;
    std::string bytes_;
    bool delivered_ = false;
};

// Descriptors of this process open on something in the folder; a removed file still counts.
std::size_t descriptorsInto(const fs::path& folder) {
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (fs::read_symlink(entry.path(), error).string().starts_with(folder.string() + "/")) ++count;
    }
    return count;
}

std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename());
    return names;
}

// A connection the receiver drops without cancelling it first (its owner torn down, an
// exception path) still closes its file and removes the temporary name.
TEST(UploadConnectionLifetime, DroppedWithoutCancelLeavesNoDescriptorAndNoTemporaryFile) {
    std::string pattern = (fs::temp_directory_path() / "quindle-lifetime-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path folder = pattern;
    {
        WorkQueue queue("test.lifetime");
        const std::string token = "0123456789abcdef0123456789abcdef";
        const std::string authority = "127.0.0.1:8080";
        const std::string request = "POST /" + token +
                                    "/upload?name=part.bin HTTP/1.1\r\nHost: " + authority +
                                    "\r\nOrigin: http://" + authority +
                                    "\r\nContent-Type: application/octet-stream\r\nContent-Length: 10\r\n\r\n"
                                    "01234";
        std::shared_ptr<UploadConnection> upload;
        queue.runSync([&] {
            upload = std::make_shared<UploadConnection>(std::make_shared<StalledConnection>(queue, request),
                                                        queue, folder.string(), authority, token);
            upload->start();
        });
        // Half the body is in: the temporary file is open and named in the folder.
        bool stored = false;
        for (int i = 0; i < 500 && !stored; ++i) {
            queue.runSync([&] {
                for (const auto& name : entries(folder))
                    stored =
                        stored || (name.starts_with(temporaryPrefix) && fs::file_size(folder / name) == 5);
            });
            if (!stored) std::this_thread::sleep_for(10ms);
        }
        ASSERT_TRUE(stored);
        EXPECT_EQ(descriptorsInto(folder), 1u);

        queue.runSync([&] { upload.reset(); });
        EXPECT_EQ(descriptorsInto(folder), 0u);
        EXPECT_EQ(entries(folder), std::vector<std::string>{});
    }
    fs::remove_all(folder);
}

} // namespace
} // namespace quindle
