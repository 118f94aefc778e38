#pragma once

#include "http/ConnectionTable.h"
#include "http/Limits.h"
#include "http/PeerList.h"
#include "net/Listener.h"
#include "net/WorkQueue.h"
#include "share/SharedItem.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

namespace quindle {

class DownloadConnection;
struct ShareContent;

// The download server of one share: a listener on a port the system chooses, a one-time
// token, and the live connections, all on the server's own work queue. It offers exactly the
// items it was made with, for as long as it runs.
class DownloadServer {
public:
    // Run on the work queue, never after stop() has returned.
    struct Events {
        // An item went out whole on one connection.
        std::function<void(std::size_t item)> downloaded;
        // The listener can serve no more (its address went away, or it failed); the server
        // has stopped itself.
        std::function<void(std::error_code error)> stopped;
        // A phone at this address opened the page for the first time in this server's life.
        std::function<void(const std::string& peer)> connected;
    };

    explicit DownloadServer(std::vector<SharedItem> items,
                            std::chrono::steady_clock::duration idleTimeout = limits::idleTimeout);
    ~DownloadServer();
    DownloadServer(const DownloadServer&) = delete;
    DownloadServer& operator=(const DownloadServer&) = delete;

    // Binds host on port (0: one the system chooses) with a fresh token and starts serving; returns
    // "http://" + host + ":" + port + "/" + token + "/", or why it cannot. Starts once; waits for
    // the work queue, so never call it there.
    std::variant<std::error_code, std::string> start(const std::string& host, Events events,
                                                     std::uint16_t port = 0);
    // Closes the listener and cuts off every live download at once; waits for the work queue.
    void stop();

    // The items as offered now; waits for the work queue, so never call it there.
    std::vector<SharedItem> items();
    // How many connections are being served; waits for the work queue, so never call it there.
    std::size_t liveConnections();
    // A folder's size, once its walk has found it: later pages list it. Runs on the work queue.
    void setSize(std::size_t item, std::int64_t size);
    // Where folders are walked before their zips, apart from the queue that answers; a test
    // holds it to see the page answered while a walk runs.
    WorkQueue& walkQueue() { return walks_; }

private:
    std::shared_ptr<DownloadConnection> serve(std::shared_ptr<Connection> connection);

    std::shared_ptr<const ShareContent> content_;
    std::chrono::steady_clock::duration idleTimeout_;
    Events events_;
    std::string authority_;
    std::string token_;

    // Work queue only.
    ConnectionTable table_;
    PeerList seen_;

    WorkQueue queue_{"app.quindle.share"};
    // Last, so it stops first: a walk it is running still posts its outcome to queue_.
    WorkQueue walks_{"app.quindle.sharewalk"};
};

} // namespace quindle
