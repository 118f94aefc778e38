/*
 * Runs the server of one share: start() binds a listener and makes the token, serve() wraps each
 * accepted connection, and the connections' callbacks come back here to be passed on as Events.
 * Content, table and events are used on the work queue, which the public calls reach by waiting or
 * by posting. The content is an immutable snapshot that setSize() replaces rather than edits.
 */
#include "share/DownloadServer.h"

#include "http/Uuid.h"
#include "share/DownloadConnection.h"
#include "share/ZipStream.h"

namespace quindle {

DownloadServer::DownloadServer(std::vector<SharedItem> items, std::chrono::steady_clock::duration idleTimeout)
    : content_(std::make_shared<const ShareContent>(std::move(items), ZipStream::layoutMatchesWriter())),
      idleTimeout_(idleTimeout) {}

DownloadServer::~DownloadServer() {
    // Closes the table on the queue, before the members go: walks_ first, then queue_, and table_
    // after both.
    queue_.runSync([this] { table_.close(); });
}

std::vector<SharedItem> DownloadServer::items() {
    std::vector<SharedItem> items;
    queue_.runSync([&] { items = content_->items; });
    return items;
}

std::size_t DownloadServer::liveConnections() {
    std::size_t count = 0;
    queue_.runSync([&] { table_.forEach([&](const RequestConnection&) { ++count; }); });
    return count;
}

void DownloadServer::setSize(std::size_t item, std::int64_t size) {
    queue_.post(table_.guard([this, item, size] {
        std::vector<SharedItem> items = content_->items;
        // An index outside the list is ignored without a report, since the caller did not wait for
        // an outcome.
        if (item >= items.size()) return;
        items[item].size = size;
        items[item].sizeKnown = true;
        // Connections already serving keep the content they began with.
        content_ = std::make_shared<const ShareContent>(std::move(items), content_->sizedZips);
    }));
}

std::variant<std::error_code, std::string> DownloadServer::start(const std::string& host, Events events,
                                                                 std::uint16_t port) {
    // Stays the result when the server has been started before.
    std::variant<std::error_code, std::string> result =
        std::make_error_code(std::errc::operation_not_permitted);
    queue_.runSync([&] {
        // The token outlives stop(), so a stopped server cannot start again. A failed
        // Listener::create leaves it empty, and start() may then be tried once more.
        if (table_.listener() || !token_.empty()) return;
        auto created = Listener::create(queue_, host, port);
        if (!created) {
            result = created.error();
            return;
        }
        auto listener = std::move(*created);
        events_ = std::move(events);
        token_ = randomToken();
        table_.listen(
            listener, [this](std::shared_ptr<Connection> connection) { return serve(std::move(connection)); },
            [this](ListenerState state, std::error_code error) {
                // Every state other than ready is treated as the end of the listener.
                if (state == ListenerState::ready) return;
                table_.shutdown();
                if (events_.stopped) events_.stopped(error);
            });
        listener->start();
        // The port is known once the listener has started, before its ready report.
        auto bound = listener->port();
        if (!bound) {
            table_.shutdown();
            result = std::make_error_code(std::errc::address_not_available);
            return;
        }
        // Uses the bound port, because the one asked for may be 0.
        authority_ = host + ":" + std::to_string(*bound);
        result = "http://" + authority_ + "/" + token_ + "/";
    });
    return result;
}

std::shared_ptr<DownloadConnection> DownloadServer::serve(std::shared_ptr<Connection> connection) {
    auto download =
        std::make_shared<DownloadConnection>(connection, queue_, content_, authority_, token_, idleTimeout_);
    download->setWalkQueue(&walks_);
    // A peer is noted only while there is a listener, and is noted even if nobody set connected.
    download->setPageServed(table_.guard([this, peer = connection->peerAddress()] {
        if (table_.listener() && seen_.note(peer) && events_.connected) events_.connected(peer);
    }));
    // Captures the id, not the pointer: a connection holding a shared pointer to itself in its own
    // callback would never be freed.
    download->setFinished(table_.guard([this, id = download->id()](std::optional<std::size_t> completedItem) {
        // Downloads cut off by a stop are no longer in the table and report nothing.
        if (!table_.remove(id)) return;
        // Without a completed item, the connection just leaves the table.
        if (completedItem && events_.downloaded) events_.downloaded(*completedItem);
    }));
    return download;
}

void DownloadServer::stop() {
    queue_.runSync([this] {
        table_.shutdown();
        // Dropped on the queue, after the shutdown, so no event can reach the owner once stop()
        // has returned.
        events_ = {};
    });
}

} // namespace quindle
