#pragma once

#include "bridge/MainThreadQueue.h"
#include "share/SharedItem.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

namespace quindle {

// Sums a folder, as folderSize() does.
using FolderSizer = std::function<std::optional<std::int64_t>(const std::string& path, std::stop_token stop)>;

// One folder summed on a thread of its own, so a large tree never holds up the window. The
// answer arrives on the owner's thread; destroying the walk stops it and waits for the thread.
class FolderWalk : public QObject {
    Q_OBJECT

public:
    using Done = std::function<void(std::optional<std::int64_t> size)>;

    FolderWalk(std::string path, FolderSizer sizer, Done done, QObject* parent = nullptr);
    ~FolderWalk() override;

private:
    Done done_;
    // Declared before the thread, which posts into it until it is joined.
    MainThreadQueue toMain_;
    std::jthread thread_;
};

} // namespace quindle
