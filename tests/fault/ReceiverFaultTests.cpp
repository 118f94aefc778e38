// The receiver against real resources that run out or go away: a disk that fills up,
// a folder removed under a running upload, peers that leave mid-body, idle
// connections that hold the table until their time-out.

#include "http/Response.h"
#include "tests/fault/TinyDisk.h"
#include "tests/service/ReceiverHarness.h"
#include "tests/support/LoopbackClient.h"
#include "tests/support/Requests.h"
#include "tests/support/ScratchFolder.h"
#include "texts/Texts.h"
#include "upload/UnfinishedUploads.h"
#include "upload/UploadMessages.h"
#include "upload/UploadPage.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace quindle;
using namespace std::chrono_literals;
using test::LoopbackClient;
using test::waitUntil;

namespace {

std::string uploadHead(const QUrl& url, const std::string& name, std::size_t length) {
    return "POST " + test::pathOf(url) + "upload?name=" + name +
           " HTTP/1.1\r\nHost: " + test::authorityOf(url) + "\r\nContent-Length: " + std::to_string(length) +
           "\r\n\r\n";
}

std::string pageRequest(const QUrl& url) {
    return "GET " + test::pathOf(url) + " HTTP/1.1\r\nHost: " + test::authorityOf(url) + "\r\n\r\n";
}

std::string answer(int status, std::string_view message) {
    return buildResponse(status, message);
}

std::vector<std::string> entries(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool temporaryHolds(const std::string& folder, std::uintmax_t bytes) {
    return waitUntil([&] {
        auto names = entries(folder);
        std::error_code error;
        return names.size() == 1 && names.front().starts_with(".quindle-upload-") &&
               std::filesystem::file_size(folder + "/" + names.front(), error) == bytes;
    });
}

std::size_t openDescriptors() {
    std::size_t count = 0;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (dirent* entry = ::readdir(dir))
            if (entry->d_name[0] != '.') ++count;
        ::closedir(dir);
    }
    return count;
}

// The count once it has held still a while: the server closes an answered connection's socket
// only when it reads the client's end, which may come after the client read the answer.
std::size_t settledDescriptors() {
    std::size_t settled = openDescriptors();
    auto since = std::chrono::steady_clock::now();
    waitUntil([&] {
        const std::size_t now = openDescriptors();
        if (now != settled) {
            settled = now;
            since = std::chrono::steady_clock::now();
        }
        return std::chrono::steady_clock::now() - since >= 200ms;
    });
    return settled;
}

struct Running {
    std::unique_ptr<LANReceiver> receiver;
    QUrl url;
};

Running startIn(const std::string& folder, std::chrono::milliseconds idle = 30s) {
    Running running{
        std::make_unique<LANReceiver>(QString::fromStdString(folder), QStringLiteral("127.0.0.1")), {}};
    running.receiver->setIdleTimeout(idle);
    running.receiver->start();
    if (waitUntil([&] { return running.receiver->isRunning(); })) running.url = running.receiver->url();
    return running;
}

} // namespace

// A body larger than the free space is refused from its head; one admitted before something else
// filled the disk keeps the room it was admitted with and is stored whole, while the next is
// refused at its head.
TEST(ReceiverFault, DiskThatFillsUpRefusesAtTheHeadButKeepsWhatItAdmitted) {
    const auto& disk = test::tinyDisk();
    if (disk.path.empty()) GTEST_SKIP() << "no 1 MiB file system to fill: " << disk.unavailable;
    std::string folder = disk.path + "/Quindle";
    Running running = startIn(folder);
    auto& receiver = running.receiver;
    const QUrl url = running.url;
    ASSERT_TRUE(receiver->isRunning());

    // The answer is read before the body is sent: it needs none of it.
    LoopbackClient refused(test::portOf(url));
    ASSERT_TRUE(refused.send(uploadHead(url, "big.bin", 3 << 20)));
    const std::string reply = refused.readAll();
    EXPECT_TRUE(reply.starts_with("HTTP/1.1 507 ")) << reply;
    ASSERT_TRUE(waitUntil([&] {
        return receiver->status().startsWith(QStringLiteral("电脑磁盘空间不足：需要 "));
    })) << receiver->status().toStdString();
    EXPECT_EQ(entries(folder), std::vector<std::string>{});

    const std::string filler = disk.path + "/filler";
    const std::string late = test::noise(600 << 10);
    {
        LoopbackClient client(test::portOf(url));
        ASSERT_TRUE(client.send(uploadHead(url, "late.bin", late.size()) + late.substr(0, 100 << 10)));
        ASSERT_TRUE(temporaryHolds(folder, 100 << 10));
        std::ofstream fill(filler, std::ios::binary);
        const std::string block(4096, 'f');
        while (fill.write(block.data(), block.size()))
            ;
        fill.close();
        ASSERT_TRUE(client.send(std::string_view(late).substr(100 << 10)));
        EXPECT_EQ(client.readAll(), answer(201, "已保存：late.bin"));
    }
    EXPECT_TRUE(test::contents(folder + "/late.bin") == late) << "stored bytes differ from the sent ones";
    const std::string full =
        test::exchange(test::portOf(url), uploadHead(url, "next.bin", 4096) + std::string(4096, 'n'));
    EXPECT_TRUE(full.starts_with("HTTP/1.1 507 ")) << full;
    EXPECT_TRUE(receiver->isRunning());
    EXPECT_EQ(entries(folder), std::vector<std::string>{"late.bin"});
    std::filesystem::remove(folder + "/late.bin");

    // The space is free again: a file that fits is stored.
    std::filesystem::remove(filler);
    std::string fits(600 << 10, 'y');
    EXPECT_EQ(test::exchange(test::portOf(url), uploadHead(url, "fits.bin", fits.size()) + fits),
              answer(201, "已保存：fits.bin"));
    EXPECT_EQ(entries(folder), std::vector<std::string>{"fits.bin"});
    EXPECT_EQ(std::filesystem::file_size(folder + "/fits.bin"), fits.size());
    ASSERT_TRUE(waitUntil([&] { return receiver->status() == "已收到：fits.bin"; }));
}

// FAT and exFAT drives, some network mounts and ramfs hold no user attributes: uploads
// there are stored without the origin mark instead of being thrown away.
TEST(ReceiverFault, FolderWithoutExtendedAttributesStillReceives) {
    const auto& disk = test::bareDisk();
    if (disk.path.empty()) GTEST_SKIP() << "no ramfs to receive into: " << disk.unavailable;
    {
        const std::string probe = disk.path + "/probe";
        int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        const bool holdsAttributes = ::fsetxattr(fd, "user.quindle.probe", "1", 1, 0) == 0;
        const int error = errno;
        ::close(fd);
        ::unlink(probe.c_str());
        if (holdsAttributes) GTEST_SKIP() << "this kernel's ramfs holds user attributes";
        ASSERT_EQ(error, ENOTSUP);
    }
    std::string folder = disk.path + "/Quindle";
    Running running = startIn(folder);
    auto& receiver = running.receiver;
    const QUrl url = running.url;
    ASSERT_TRUE(receiver->isRunning());

    EXPECT_EQ(test::exchange(test::portOf(url), uploadHead(url, "photo.jpg", 5) + "hello"),
              answer(201, "已保存：photo.jpg"));
    ASSERT_TRUE(waitUntil([&] { return receiver->status() == "已收到：photo.jpg"; }))
        << receiver->status().toStdString();
    EXPECT_EQ(receiver->received().size(), 1);
    EXPECT_EQ(entries(folder), std::vector<std::string>{"photo.jpg"});
    EXPECT_EQ(std::filesystem::file_size(folder + "/photo.jpg"), 5u);
}

TEST(ReceiverFault, ARemovedFolderLeavesNoFileAndTheAnswerSaysWhy) {
    struct Case {
        const char* label;
        bool midUpload;
        std::string_view message;
    };
    const Case cases[] = {
        // The open file still takes the rest; only the final name has nowhere to go.
        {"removed under a running upload", true, messages::linkFailed},
        // No folder to create the temporary file in.
        {"removed before the upload", false, messages::cannotCreate},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QTemporaryDir temp;
        std::string folder = temp.filePath("Quindle").toStdString();
        Running running = startIn(folder);
        auto& receiver = running.receiver;
        const QUrl url = running.url;
        ASSERT_TRUE(receiver->isRunning());

        LoopbackClient client(test::portOf(url));
        if (c.midUpload) {
            ASSERT_TRUE(client.send(uploadHead(url, "late.txt", 1000) + std::string(400, 'a')));
            ASSERT_TRUE(temporaryHolds(folder, 400));
            std::filesystem::remove_all(folder);
            ASSERT_TRUE(client.send(std::string(600, 'b')));
        } else {
            std::filesystem::remove_all(folder);
            ASSERT_TRUE(client.send(uploadHead(url, "next.txt", 3) + "abc"));
        }
        EXPECT_EQ(client.readAll(), answer(500, c.message));
        ASSERT_TRUE(waitUntil([&] { return receiver->status() == QString::fromUtf8(c.message); }));
        EXPECT_TRUE(receiver->isRunning());
        EXPECT_FALSE(std::filesystem::exists(folder));
        EXPECT_TRUE(receiver->received().isEmpty());
    }
}

TEST(ReceiverFault, PeersThatLeaveMidBodyChangeNothingAndFreeTheirPlaces) {
    QTemporaryDir temp;
    std::string folder = temp.filePath("Quindle").toStdString();
    Running running = startIn(folder, 500ms);
    auto& receiver = running.receiver;
    const QUrl url = running.url;
    ASSERT_TRUE(receiver->isRunning());
    EXPECT_EQ(test::exchange(test::portOf(url), uploadHead(url, "kept.txt", 4) + "kept"),
              answer(201, "已保存：kept.txt"));
    ASSERT_TRUE(waitUntil([&] { return receiver->status() == "已收到：kept.txt"; }));

    {
        LoopbackClient resets(test::portOf(url));
        LoopbackClient stalls(test::portOf(url), 10s);
        auto started = std::chrono::steady_clock::now();
        ASSERT_TRUE(resets.send(uploadHead(url, "reset.bin", 1000) + std::string(300, 'r')));
        ASSERT_TRUE(stalls.send(uploadHead(url, "stall.bin", 1000) + std::string(300, 's')));
        ASSERT_TRUE(waitUntil([&] { return entries(folder).size() == 3; })) << "two temporary files expected";
        resets.reset();
        // Only the idle time-out, counted from the stalled peer's last bytes, ends it.
        EXPECT_EQ(stalls.readAll(), "");
        EXPECT_TRUE(stalls.closedByPeer());
        EXPECT_GE(std::chrono::steady_clock::now() - started, 450ms);
    }
    ASSERT_TRUE(waitUntil([&] { return entries(folder) == std::vector<std::string>{"kept.txt"}; }));
    test::settle();
    EXPECT_EQ(receiver->status(), "已收到：kept.txt");
    EXPECT_EQ(receiver->received().size(), 1);

    // Both places are free again: four connections at once are all served.
    std::vector<std::unique_ptr<LoopbackClient>> clients;
    for (int i = 0; i < 4; ++i) {
        clients.push_back(std::make_unique<LoopbackClient>(test::portOf(url)));
        ASSERT_TRUE(clients.back()->connected());
    }
    for (auto& client : clients)
        ASSERT_TRUE(client->send(pageRequest(url)));
    for (auto& client : clients)
        EXPECT_EQ(client->readAll(), buildResponse(200, uploadPage(), true));
}

// Four uploads that stop part-way hold the four places only until their idle time-out; the fifth
// waited for a place meanwhile instead of being turned away, and nothing of theirs stays open.
TEST(ReceiverFault, FourStalledUploadsHoldTheTableOnlyUntilTheirTimeout) {
    QTemporaryDir temp;
    const std::string folder = temp.filePath("Quindle").toStdString();
    Running running = startIn(folder, 1s);
    auto& receiver = running.receiver;
    const QUrl url = running.url;
    ASSERT_TRUE(receiver->isRunning());
    // One answered request first, so whatever the first connection sets up is there at rest.
    ASSERT_EQ(test::exchange(test::portOf(url), pageRequest(url)), buildResponse(200, uploadPage(), true));
    std::size_t atRest = settledDescriptors();

    auto opened = std::chrono::steady_clock::now();
    auto table = test::fillConnectionTable(
        test::portOf(url), uploadHead(url, "held.bin", 1000) + "held", pageRequest(url),
        [&](const test::FullTable&) { return entries(folder).size() == 4; });
    ASSERT_EQ(table.problem, "");
    for (auto& client : table.holders) {
        EXPECT_EQ(client->readAll(), "");
        EXPECT_TRUE(client->closedByPeer());
    }
    auto held = std::chrono::steady_clock::now() - opened;
    EXPECT_GE(held, 950ms);
    EXPECT_LT(held, 8s);
    table.holders.clear();
    EXPECT_EQ(table.waiting->readAll(), buildResponse(200, uploadPage(), true));
    table.waiting.reset();

    EXPECT_EQ(test::exchange(test::portOf(url), pageRequest(url)), buildResponse(200, uploadPage(), true));
    EXPECT_TRUE(waitUntil([&] { return entries(folder).empty(); }));
    EXPECT_TRUE(waitUntil([&] { return openDescriptors() == atRest; }))
        << openDescriptors() << " descriptors open, " << atRest << " at rest";
}

namespace {

struct Drive {
    const char* label;
    // The mounted drive, or why there is none; nullptr for a folder on the test's own disk.
    const test::TinyDisk* (*disk)();
    bool keepsModes;
    bool ignoresCase;
    // Which characters of a name the drive refuses, and so gets their full-width forms.
    bool refusesWindowsCharacters;
    // Reports its size, so a body larger than its free space is refused before it is sent.
    bool countsSpace;
};

std::string printDrive(const ::testing::TestParamInfo<Drive>& info) {
    return info.param.label;
}

class EveryDrive : public ::testing::TestWithParam<Drive> {};

} // namespace

// The same uploads on every kind of drive a user may pick: stored byte-exact under their names
// with the mode of the umask where the drive keeps modes, numbered and never replaced (also when
// names differ only in case on a drive that ignores it), names the drive refuses stored under
// their nearest form, a body that cannot fit refused before it is sent, nothing temporary left.
TEST_P(EveryDrive, StoresEveryUploadAndNeverReplaces) {
    const Drive& drive = GetParam();
    QTemporaryDir ordinary;
    std::string root = ordinary.path().toStdString();
    if (drive.disk) {
        const test::TinyDisk& disk = *drive.disk();
        if (disk.path.empty()) GTEST_SKIP() << disk.unavailable;
        root = disk.path;
    }
    // Its own folder: the other tests on these drives leave files behind.
    const std::string folder = root + "/EveryDrive";
    Running running = startIn(folder);
    auto& receiver = running.receiver;
    const QUrl url = running.url;
    ASSERT_TRUE(receiver->isRunning());
    EXPECT_EQ(receiver->status(), texts::ready);
    const std::uint16_t port = test::portOf(url);
    auto upload = [&](const std::string& encodedName, const std::string& body) {
        return test::exchange(port, uploadHead(url, encodedName, body.size()) + body);
    };

    const std::string photo = test::noise(300000);
    EXPECT_EQ(upload("photo.jpg", photo), answer(201, "已保存：photo.jpg"));
    EXPECT_TRUE(test::contents(folder + "/photo.jpg") == photo) << "stored bytes differ from the sent ones";
    struct stat info {};
    ASSERT_EQ(::stat((folder + "/photo.jpg").c_str(), &info), 0);
    const mode_t mask = ::umask(022);
    ::umask(mask);
    if (drive.keepsModes) {
        EXPECT_EQ(info.st_mode & 07777, 0666 & ~mask);
    }

    EXPECT_EQ(upload("photo.jpg", "second"), answer(201, "已保存：photo (2).jpg"));
    const std::string upper = drive.ignoresCase ? "PHOTO (3).JPG" : "PHOTO.JPG";
    EXPECT_EQ(upload("PHOTO.JPG", "upper"), answer(201, "已保存：" + upper));
    const std::string odd = drive.refusesWindowsCharacters ? "what？＊.txt" : "what?*.txt";
    EXPECT_EQ(upload("what%3F%2A.txt", "odd"), answer(201, "已保存：" + odd));
    EXPECT_TRUE(test::contents(folder + "/photo.jpg") == photo) << "the first photo changed";
    EXPECT_EQ(test::contents(folder + "/photo (2).jpg"), "second");
    EXPECT_EQ(test::contents(folder + "/" + upper), "upper");
    EXPECT_EQ(test::contents(folder + "/" + odd), "odd");
    std::vector<std::string> stored = {"photo (2).jpg", "photo.jpg", upper, odd};
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(entries(folder), stored);
    ASSERT_TRUE(waitUntil([&] { return receiver->received().size() == 4; }));

    if (drive.countsSpace) {
        // The head alone, then the answer: it comes while the whole body is still unsent.
        const std::int64_t declared = 64 << 20;
        LoopbackClient client(port);
        ASSERT_TRUE(client.send(uploadHead(url, "movie.mp4", declared)));
        const std::string reply = client.readAll();
        EXPECT_TRUE(reply.starts_with("HTTP/1.1 507 Insufficient Storage\r\n")) << reply;
        EXPECT_NE(reply.find("电脑磁盘空间不足：需要 67.7 MB，剩余 "), std::string::npos) << reply;
        ASSERT_TRUE(waitUntil([&] {
            return receiver->status().startsWith(QStringLiteral("电脑磁盘空间不足：需要 "));
        })) << receiver->status().toStdString();
    }
    EXPECT_EQ(entries(folder), stored);
    receiver->stop();
    EXPECT_EQ(entries(folder), stored);
    for (const auto& name : stored)
        std::filesystem::remove(folder + "/" + name);
}

INSTANTIATE_TEST_SUITE_P(
    Drives, EveryDrive,
    ::testing::Values(Drive{"exFAT", [] { return &test::exfatDisk(); }, false, true, true, true},
                      Drive{"tmpfs", [] { return &test::smallDisk(); }, true, false, false, true},
                      Drive{"ramfs", [] { return &test::bareDisk(); }, true, false, false, false},
                      Drive{"ordinaryFolder", nullptr, true, false, false, false}),
    printDrive);

// Before a phone tries, the status says when the folder's drive cannot take files.
TEST(ReceiverFault, StatusSaysAtTheStartWhenTheDriveIsFullOrReadOnly) {
    struct Case {
        const char* label;
        bool fill;
        bool readOnly;
        QString status;
    };
    for (const Case& c : {Case{"full", true, false, texts::driveFull},
                          Case{"read-only", false, true, texts::driveReadOnly}}) {
        SCOPED_TRACE(c.label);
        test::TinyDisk disk = test::mountScratch("tmpfs", "size=1m,mode=0700");
        if (disk.path.empty()) GTEST_SKIP() << "no 1 MiB file system to fill: " << disk.unavailable;
        const std::string folder = disk.path + "/Quindle";
        std::filesystem::create_directory(folder);
        if (c.fill) {
            std::ofstream filler(disk.path + "/filler", std::ios::binary);
            const std::string block(4096, 'f');
            while (filler.write(block.data(), block.size()))
                ;
        }
        if (c.readOnly) {
            ASSERT_EQ(::mount(nullptr, disk.path.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
                << std::strerror(errno);
        }
        {
            Running running = startIn(folder);
            ASSERT_TRUE(running.receiver->isRunning());
            EXPECT_EQ(running.receiver->status(), c.status);
        }
        test::unmountScratch(disk);
    }
}

namespace {

std::string pieceHead(const QUrl& url, const std::string& id, const std::string& name, std::int64_t size,
                      std::int64_t offset, std::size_t length) {
    return test::requestHead("PUT", test::authorityOf(url), test::pathOf(url),
                             "uploads/" + id + "?name=" + name + "&size=" + std::to_string(size) +
                                 "&offset=" + std::to_string(offset),
                             length);
}

std::string putPiece(const QUrl& url, const std::string& id, const std::string& name, std::int64_t size,
                     std::int64_t offset, const std::string& body) {
    return test::exchange(test::portOf(url), pieceHead(url, id, name, size, offset, body.size()) + body);
}

std::string pieceHeld(std::int64_t offset) {
    return buildResponse(200, messages::pieceHeld, false, "Upload-Offset: " + std::to_string(offset));
}

std::string pieceState(const QUrl& url, const std::string& id) {
    return test::exchange(
        test::portOf(url),
        test::requestHead("GET", test::authorityOf(url), test::pathOf(url), "uploads/" + id, std::nullopt));
}

std::int64_t freeBytes(const std::string& path) {
    struct statvfs info {};
    if (::statvfs(path.c_str(), &info) != 0) return -1;
    return static_cast<std::int64_t>(info.f_bavail) * static_cast<std::int64_t>(info.f_frsize);
}

std::size_t temporaries(const std::string& folder) {
    auto names = entries(folder);
    return static_cast<std::size_t>(std::count_if(names.begin(), names.end(), [](const std::string& name) {
        return name.starts_with(".quindle-upload-");
    }));
}

// tmpfs counts whole pages; a file's own records take none of its blocks.
constexpr std::int64_t pageSlack = 64 << 10;

} // namespace

// A file in pieces holds the room of its whole size while a connection writes it, and only its
// bytes while it waits for its phone: first pieces without a byte, and one refused after its
// admission, leave room for a single upload; a cut gives the rest back, the next piece reserves
// it again and the file completes byte-exact; its row stays, paused, between requests; a stop
// removes what phones left part-way.
TEST(ReceiverFault, AFileInPiecesHoldsItsWholeRoomOnlyWhileItsBytesArrive) {
    test::TinyDisk disk = test::mountScratch("tmpfs", "size=8m,mode=0700");
    if (disk.path.empty()) GTEST_SKIP() << "no 8 MiB file system: " << disk.unavailable;
    const std::string folder = disk.path + "/Pieces";
    Running running = startIn(folder);
    auto& receiver = running.receiver;
    ASSERT_TRUE(receiver->isRunning());
    const QUrl url = running.url;
    const std::uint16_t port = test::portOf(url);
    const std::int64_t empty = freeBytes(folder);

    for (const std::string& id : {std::string(32, 'a'), std::string(32, 'b')})
        EXPECT_EQ(putPiece(url, id, "never.bin", 7 << 20, 0, ""), pieceHeld(0));
    EXPECT_NEAR(freeBytes(folder), empty, pageSlack);
    const std::string refused(32, 'f');
    EXPECT_EQ(test::exchange(port, pieceHead(url, refused, "refused.bin", 6 << 20, 0, 4) + "abcdef"),
              answer(400, messages::lengthMismatch));
    EXPECT_EQ(pieceState(url, refused), answer(404, messages::unknownUpload));
    EXPECT_NEAR(freeBytes(folder), empty, pageSlack);
    const std::string single = test::noise(6 << 20);
    EXPECT_EQ(test::exchange(port, uploadHead(url, "single.bin", single.size()) + single),
              answer(201, "已保存：single.bin"));
    EXPECT_TRUE(test::contents(folder + "/single.bin") == single) << "stored bytes differ from the sent ones";
    std::filesystem::remove(folder + "/single.bin");

    const std::string video = test::noise(6 << 20);
    const std::int64_t size = static_cast<std::int64_t>(video.size());
    const std::string id(32, 'c');
    auto rowIs = [&](std::int64_t written, bool paused) {
        return waitUntil([&] {
            for (const auto& upload : receiver->uploads())
                if (upload.id == id) return upload.written == written && upload.paused == paused;
            return false;
        });
    };
    {
        LoopbackClient cut(port);
        ASSERT_TRUE(
            cut.send(pieceHead(url, id, "video.mp4", size, 0, video.size()) + video.substr(0, 1 << 20)));
        ASSERT_TRUE(rowIs(1 << 20, false));
        EXPECT_LE(freeBytes(folder), empty - size);
        cut.reset();
    }
    ASSERT_TRUE(rowIs(1 << 20, true));
    EXPECT_NEAR(freeBytes(folder), empty - (1 << 20), pageSlack);
    const UploadRowModel& rows = *receiver->uploadRows();
    EXPECT_EQ(rows.index(rows.rowCount() - 1).data(UploadRowModel::SpeedRole).toString(), texts::paused);

    LoopbackClient next(port);
    ASSERT_TRUE(next.send(pieceHead(url, id, "video.mp4", size, 1 << 20, video.size() - (1 << 20)) +
                          video.substr(1 << 20, 1 << 20)));
    ASSERT_TRUE(rowIs(2 << 20, false));
    EXPECT_LE(freeBytes(folder), empty - size);
    ASSERT_TRUE(next.send(std::string_view(video).substr(2 << 20)));
    EXPECT_EQ(next.readAll(), answer(201, "已保存：video.mp4"));
    EXPECT_TRUE(test::contents(folder + "/video.mp4") == video) << "stored bytes differ from the sent ones";

    EXPECT_EQ(putPiece(url, std::string(32, 'd'), "left.bin", 1000, 0, "part"), pieceHeld(4));
    EXPECT_EQ(temporaries(folder), 3u);
    receiver->stop();
    EXPECT_EQ(entries(folder), std::vector<std::string>{"video.mp4"});
    std::filesystem::remove(folder + "/video.mp4");
    test::unmountScratch(disk);
}

// A single upload admitted first keeps its room: a file in pieces that would take it is refused
// at its head, and the single upload finishes byte-exact.
TEST(ReceiverFault, ASingleUploadKeepsTheRoomItWasAdmittedWith) {
    test::TinyDisk disk = test::mountScratch("tmpfs", "size=8m,mode=0700");
    if (disk.path.empty()) GTEST_SKIP() << "no 8 MiB file system: " << disk.unavailable;
    const std::string folder = disk.path + "/Single";
    Running running = startIn(folder);
    ASSERT_TRUE(running.receiver->isRunning());
    const QUrl url = running.url;
    const std::string body = test::noise(5 << 20);

    LoopbackClient single(test::portOf(url));
    ASSERT_TRUE(single.send(uploadHead(url, "first.bin", body.size()) + body.substr(0, 1 << 20)));
    ASSERT_TRUE(temporaryHolds(folder, 1 << 20));
    const std::string refused = putPiece(url, std::string(32, 'e'), "late.bin", 5 << 20, 0, "");
    EXPECT_TRUE(refused.starts_with("HTTP/1.1 507 ")) << refused;
    EXPECT_NE(refused.find("电脑磁盘空间不足：需要 "), std::string::npos) << refused;

    ASSERT_TRUE(single.send(std::string_view(body).substr(1 << 20)));
    EXPECT_EQ(single.readAll(), answer(201, "已保存：first.bin"));
    EXPECT_TRUE(test::contents(folder + "/first.bin") == body) << "stored bytes differ from the sent ones";
    EXPECT_EQ(entries(folder), std::vector<std::string>{"first.bin"});
    running.receiver->stop();
    std::filesystem::remove(folder + "/first.bin");
    test::unmountScratch(disk);
}

// On an ordinary folder: a stop removes the bytes phones left part-way, whether their piece ended
// where its request did or was cut.
TEST(ReceiverFault, AStopRemovesThePausedUploadsBytes) {
    QTemporaryDir temp;
    const std::string folder = temp.filePath("Quindle").toStdString();
    Running running = startIn(folder);
    auto& receiver = running.receiver;
    ASSERT_TRUE(receiver->isRunning());
    const QUrl url = running.url;
    EXPECT_EQ(putPiece(url, std::string(32, 'a'), "answered.bin", 1000, 0, "part"), pieceHeld(4));
    {
        LoopbackClient cut(test::portOf(url));
        ASSERT_TRUE(cut.send(pieceHead(url, std::string(32, 'b'), "cut.bin", 1000, 0, 1000) + "some"));
        ASSERT_TRUE(waitUntil([&] { return receiver->uploads().size() == 2; }));
        cut.reset();
    }
    ASSERT_TRUE(waitUntil([&] {
        const auto& uploads = receiver->uploads();
        return uploads.size() == 2 && uploads[0].paused && uploads[1].paused;
    }));
    EXPECT_EQ(temporaries(folder), 2u);
    receiver->stop();
    EXPECT_EQ(entries(folder), std::vector<std::string>{});
}

// A running receiver sweeps its folder again and again, not only when it starts: what a receiver
// killed meanwhile left goes without a restart, while a file another receiver holds stays.
TEST(ReceiverFault, TheReceiverSweepsLeftoversWhileItRuns) {
    QTemporaryDir temp;
    const std::string folder = temp.filePath("Quindle").toStdString();
    auto receiver =
        std::make_unique<LANReceiver>(QString::fromStdString(folder), QStringLiteral("127.0.0.1"));
    receiver->setLeftoverSweepInterval(200ms);
    receiver->start();
    ASSERT_TRUE(waitUntil([&] { return receiver->isRunning(); }));
    const std::string left = ".quindle-upload-0F0A4C36-0E5B-4B8A-9D43-8C2D2A7E1F10";
    const std::string held = ".quindle-upload-6B1E2F3D-8C4A-4F9E-B2D3-4E5F60718293";
    for (const std::string& name : {left, held})
        std::ofstream(folder + "/" + name) << "partial";
    const int holder = ::open((folder + "/" + held).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    EXPECT_TRUE(waitUntil([&] { return entries(folder) == std::vector<std::string>{held}; }))
        << "left in the folder: " << testing::PrintToString(entries(folder));
    ::close(holder);
    EXPECT_TRUE(waitUntil([&] { return entries(folder).empty(); }));
    receiver->stop();
}

// The receiver's own timer forgets an id that never received a byte after the short lifetime its
// limits give it, while one with bytes waits for its own, longer one.
TEST(ReceiverFault, TheReceiversTimerForgetsAnIdWithoutABytesSoon) {
    QTemporaryDir temp;
    const std::string folder = temp.filePath("Quindle").toStdString();
    auto receiver =
        std::make_unique<LANReceiver>(QString::fromStdString(folder), QStringLiteral("127.0.0.1"));
    UnfinishedUploadCaps caps;
    caps.lifetime = 4s;
    caps.emptyLifetime = 300ms;
    receiver->setUnfinishedCaps(caps);
    receiver->start();
    ASSERT_TRUE(waitUntil([&] { return receiver->isRunning(); }));
    const QUrl url = receiver->url();
    const std::string empty(32, 'a');
    const std::string some(32, 'b');
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(putPiece(url, empty, "empty.bin", 1000, 0, ""), pieceHeld(0));
    EXPECT_EQ(putPiece(url, some, "some.bin", 1000, 0, "abc"), pieceHeld(3));
    const std::string unknown = answer(404, messages::unknownUpload);

    ASSERT_TRUE(waitUntil([&] { return pieceState(url, empty) == unknown; }));
    EXPECT_GE(std::chrono::steady_clock::now() - started, 300ms);
    EXPECT_EQ(pieceState(url, some),
              buildResponse(200, messages::uploadHeld, false, "Upload-Offset: 3\r\nUpload-Length: 1000"));
    EXPECT_EQ(temporaries(folder), 1u);

    ASSERT_TRUE(waitUntil([&] { return pieceState(url, some) == unknown; }));
    EXPECT_GE(std::chrono::steady_clock::now() - started, 4s);
    EXPECT_EQ(entries(folder), std::vector<std::string>{});
    EXPECT_TRUE(waitUntil([&] { return receiver->uploads().empty(); }));
}
