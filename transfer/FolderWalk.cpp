#include "transfer/FolderWalk.h"

#include <QMetaObject>

#include <filesystem>

namespace quindle {

std::optional<std::int64_t> folderSize(const std::string& path, std::stop_token stop) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::recursive_directory_iterator entry(path, fs::directory_options::skip_permission_denied, error);
    if (error) return std::nullopt;
    std::int64_t total = 0;
    for (const fs::recursive_directory_iterator end; entry != end; entry.increment(error)) {
        if (error || stop.stop_requested()) return std::nullopt;
        const fs::file_status status = entry->symlink_status(error);
        if (error) continue;
        if (fs::is_regular_file(status)) {
            const std::uintmax_t size = entry->file_size(error);
            if (!error) total += static_cast<std::int64_t>(size);
        }
    }
    if (error) return std::nullopt;
    return total;
}

FolderWalk::FolderWalk(std::string path, FolderSizer sizer, Done done, QObject* parent)
    : QObject(parent), done_(std::move(done)) {
    thread_ = std::jthread([this, path = std::move(path), sizer = std::move(sizer)](std::stop_token stop) {
        std::optional<std::int64_t> size = sizer(path, stop);
        if (stop.stop_requested()) return;
        // Posted events die with this object, so an answer never reaches a walk that is gone.
        QMetaObject::invokeMethod(
            this, [this, size] { done_(size); }, Qt::QueuedConnection);
    });
}

FolderWalk::~FolderWalk() {
    thread_.request_stop();
    if (thread_.joinable()) thread_.join();
}

} // namespace quindle
