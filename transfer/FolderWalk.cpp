#include "transfer/FolderWalk.h"

namespace quindle {

FolderWalk::FolderWalk(std::string path, FolderSizer sizer, Done done, QObject* parent)
    : QObject(parent), done_(std::move(done)) {
    thread_ = std::jthread([this, path = std::move(path), sizer = std::move(sizer)](std::stop_token stop) {
        std::optional<std::int64_t> size = sizer(path, stop);
        if (stop.stop_requested()) return;
        // Posted blocks die with this object, so an answer never reaches a walk that is gone.
        toMain_.post([this, size] { done_(size); });
    });
}

FolderWalk::~FolderWalk() {
    thread_.request_stop();
    if (thread_.joinable()) thread_.join();
}

} // namespace quindle
