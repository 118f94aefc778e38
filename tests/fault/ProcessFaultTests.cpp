// The terminal receiver ended from outside in the middle of an upload.

#include "tests/fault/ReceiveProcess.h"
#include "tests/support/LoopbackClient.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <thread>

using namespace std::chrono_literals;
using quindle::test::LoopbackClient;
using quindle::test::ReceiveProcess;

namespace {

std::vector<std::string> entries(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool isTemporary(const std::string& name) {
    return name.starts_with(".quindle-upload-");
}

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 10s) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

std::string uploadHead(const ReceiveProcess& process, const std::string& name, std::size_t length) {
    return "POST " + process.path() + "upload?name=" + name + " HTTP/1.1\r\nHost: " + process.authority() +
           "\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
}

} // namespace

TEST(ProcessFault, ReceiverEndedMidUploadNeverLeavesAFinalName) {
    struct Row {
        const char* label;
        int signal;
    };
    // SIGTERM stops cleanly; after SIGKILL no code runs, so the temporary file may stay,
    // but the data never reaches a final name.
    for (const Row& row : {Row{"SIGTERM", SIGTERM}, Row{"SIGKILL", SIGKILL}}) {
        SCOPED_TRACE(row.label);
        QTemporaryDir temp;
        std::string folder = temp.filePath("Quindle").toStdString();
        ReceiveProcess process(folder);
        ASSERT_TRUE(process.waitUntilListening());

        LoopbackClient client(process.port(), 10s);
        ASSERT_TRUE(client.send(uploadHead(process, "photo.jpg", 1 << 20) + std::string(100 << 10, 'p')));
        ASSERT_TRUE(eventually([&] {
            auto names = entries(folder);
            std::error_code error;
            return names.size() == 1 && isTemporary(names[0]) &&
                   std::filesystem::file_size(folder + "/" + names[0], error) == (100u << 10);
        })) << "the upload should be half written";

        process.signal(row.signal);
        auto status = process.wait();
        ASSERT_TRUE(status.has_value()) << "the receiver did not end";
        EXPECT_EQ(client.readAll(), "");
        auto left = entries(folder);
        if (row.signal == SIGTERM) {
            EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;
            EXPECT_EQ(left, std::vector<std::string>{});
        } else {
            EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL) << "wait status " << *status;
            EXPECT_LE(left.size(), 1u);
            for (const auto& name : left)
                EXPECT_TRUE(isTemporary(name)) << name;

            // A leftover from a killed run does not disturb the next one.
            ReceiveProcess next(folder);
            ASSERT_TRUE(next.waitUntilListening());
            EXPECT_NE(quindle::test::exchange(next.port(), uploadHead(next, "photo.jpg", 2) + "ok")
                          .find("201 Created"),
                      std::string::npos);
            auto after = entries(folder);
            EXPECT_EQ(std::count(after.begin(), after.end(), "photo.jpg"), 1);
            EXPECT_EQ(after.size(), left.size() + 1);
            next.signal(SIGTERM);
            EXPECT_TRUE(next.wait().has_value());
        }
    }
}
