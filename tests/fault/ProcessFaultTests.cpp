// The terminal receiver ended from outside in the middle of an upload.

#include "tests/fault/ReceiveProcess.h"
#include "tests/support/LoopbackClient.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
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
    // SIGTERM, and SIGHUP from a closed terminal, stop cleanly; after SIGKILL no code runs, so
    // the temporary file may stay, but the data never reaches a final name.
    for (const Row& row : {Row{"SIGTERM", SIGTERM}, Row{"SIGHUP", SIGHUP}, Row{"SIGKILL", SIGKILL}}) {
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
        if (row.signal != SIGKILL) {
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

// A receiver that starts removes what an ended run left in its folder once no upload can still
// own it, and nothing else: not a recent temporary file (another receiver's live upload), not a
// name that only looks like one, not a link.
TEST(ProcessFault, ReceiverStartRemovesStaleTemporaryFilesOnly) {
    QTemporaryDir temp;
    const std::string folder = temp.filePath("Quindle").toStdString();
    std::filesystem::create_directories(folder);
    const std::string stale = ".quindle-upload-0F0A4C36-0E5B-4B8A-9D43-8C2D2A7E1F10";
    const std::string recent = ".quindle-upload-5A0D1E2C-7B3F-4E8D-A1C2-3D4E5F607182";
    const std::string notUuid = ".quindle-upload-notes";
    const std::string link = ".quindle-upload-11111111-2222-3333-4444-555555555555";
    for (const std::string& name : {stale, recent, notUuid, std::string("photo.jpg")})
        std::ofstream(folder + "/" + name) << "partial";
    std::filesystem::create_symlink("photo.jpg", folder + "/" + link);
    const auto hourAgo = std::filesystem::file_time_type::clock::now() - 1h;
    for (const std::string& name : {stale, notUuid, std::string("photo.jpg")})
        std::filesystem::last_write_time(folder + "/" + name, hourAgo);
    const timespec linkTimes[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (folder + "/" + link).c_str(), linkTimes, AT_SYMLINK_NOFOLLOW), 0);

    ReceiveProcess process(folder);
    ASSERT_TRUE(process.waitUntilListening());
    EXPECT_EQ(entries(folder), (std::vector<std::string>{link, recent, notUuid, "photo.jpg"}));
    process.signal(SIGTERM);
    EXPECT_TRUE(process.wait().has_value());
}

// A received file has the mode any program of the user gives a new file: the umask the receiver
// started with, read once, decides, so a user with umask 077 keeps received files to themselves.
TEST(ProcessFault, ReceivedFilesTakeTheModeOfTheUmaskTheReceiverStartedWith) {
    struct Row {
        mode_t umask;
        mode_t mode;
    };
    for (const Row& row : {Row{022, 0644}, Row{077, 0600}, Row{002, 0664}}) {
        SCOPED_TRACE(row.umask);
        QTemporaryDir temp;
        std::string folder = temp.filePath("Quindle").toStdString();
        // The child inherits the umask in force when it is spawned.
        const mode_t before = ::umask(row.umask);
        ReceiveProcess process(folder);
        ::umask(before);
        ASSERT_TRUE(process.waitUntilListening());
        EXPECT_NE(quindle::test::exchange(process.port(), uploadHead(process, "photo.jpg", 2) + "ok")
                      .find("201 Created"),
                  std::string::npos);
        struct stat info {};
        ASSERT_EQ(::stat((folder + "/photo.jpg").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, row.mode);
        process.signal(SIGTERM);
        EXPECT_TRUE(process.wait().has_value());
    }
}
