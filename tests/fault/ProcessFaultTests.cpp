// The terminal receiver ended from outside in the middle of an upload.

#include "tests/fault/ReceiveProcess.h"
#include "tests/support/LoopbackClient.h"
#include "tests/support/Requests.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>
#include <utility>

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
            ASSERT_EQ(left.size(), 1u);
            for (const auto& name : left)
                EXPECT_TRUE(isTemporary(name)) << name;

            // A leftover from a killed run holds no lock: the next start removes it at once.
            ReceiveProcess next(folder);
            ASSERT_TRUE(next.waitUntilListening());
            EXPECT_EQ(entries(folder), std::vector<std::string>{});
            EXPECT_NE(quindle::test::exchange(next.port(), uploadHead(next, "photo.jpg", 2) + "ok")
                          .find("201 Created"),
                      std::string::npos);
            EXPECT_EQ(entries(folder), std::vector<std::string>{"photo.jpg"});
            next.signal(SIGTERM);
            EXPECT_TRUE(next.wait().has_value());
        }
    }
}

// A receiver that starts removes what an ended run left in its folder, however recent, and
// nothing else: not a name that only looks like a temporary file, not a link, not a file held by
// a running receiver.
TEST(ProcessFault, ReceiverStartRemovesLeftoverTemporaryFilesOnly) {
    QTemporaryDir temp;
    const std::string folder = temp.filePath("Quindle").toStdString();
    std::filesystem::create_directories(folder);
    const std::string old = ".quindle-upload-0F0A4C36-0E5B-4B8A-9D43-8C2D2A7E1F10";
    const std::string recent = ".quindle-upload-5A0D1E2C-7B3F-4E8D-A1C2-3D4E5F607182";
    const std::string held = ".quindle-upload-6B1E2F3D-8C4A-4F9E-B2D3-4E5F60718293";
    const std::string notUuid = ".quindle-upload-notes";
    const std::string link = ".quindle-upload-11111111-2222-3333-4444-555555555555";
    for (const std::string& name : {old, recent, held, notUuid, std::string("photo.jpg")})
        std::ofstream(folder + "/" + name) << "partial";
    std::filesystem::create_symlink("photo.jpg", folder + "/" + link);
    std::filesystem::last_write_time(folder + "/" + old, std::filesystem::file_time_type::clock::now() - 1h);
    const int holder = ::open((folder + "/" + held).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);

    ReceiveProcess process(folder);
    ASSERT_TRUE(process.waitUntilListening());
    EXPECT_EQ(entries(folder), (std::vector<std::string>{link, held, notUuid, "photo.jpg"}));
    process.signal(SIGTERM);
    EXPECT_TRUE(process.wait().has_value());
    ::close(holder);
}

// The app beside `quindle receive` on the same folder: the second receiver's start never takes
// the first one's live files, a paused upload's or one whose body is arriving, and both finish.
TEST(ProcessFault, AnotherReceiversStartSparesLiveFiles) {
    QTemporaryDir temp;
    const std::string folder = temp.filePath("Quindle").toStdString();
    ReceiveProcess first(folder);
    ASSERT_TRUE(first.waitUntilListening());
    const std::string id(32, 'a');
    auto piece = [&](std::int64_t offset, std::string_view bytes) {
        return quindle::test::pieceRequest(first.authority(), first.path(), id, "paused.bin", 8, offset,
                                           bytes);
    };
    EXPECT_NE(quindle::test::exchange(first.port(), piece(0, "abcd")).find("200 OK"), std::string::npos);
    LoopbackClient arriving(first.port(), 10s);
    ASSERT_TRUE(arriving.send(uploadHead(first, "single.bin", 8) + "1234"));
    ASSERT_TRUE(eventually([&] {
        auto names = entries(folder);
        return std::count_if(names.begin(), names.end(), isTemporary) == 2;
    }));
    const auto live = entries(folder);

    ReceiveProcess second(folder);
    ASSERT_TRUE(second.waitUntilListening());
    EXPECT_EQ(entries(folder), live);

    ASSERT_TRUE(arriving.send("5678"));
    EXPECT_NE(arriving.readAll().find("201 Created"), std::string::npos);
    EXPECT_NE(quindle::test::exchange(first.port(), piece(4, "efgh")).find("201 Created"), std::string::npos);
    EXPECT_EQ(entries(folder), (std::vector<std::string>{"paused.bin", "single.bin"}));
    for (const auto& [name, bytes] :
         {std::pair{"paused.bin", "abcdefgh"}, std::pair{"single.bin", "12345678"}}) {
        std::ifstream stored(folder + "/" + name, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(stored), {}), bytes) << name;
    }
    for (ReceiveProcess* process : {&first, &second}) {
        process->signal(SIGTERM);
        EXPECT_TRUE(process->wait().has_value());
    }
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
