#pragma once

#include "net/Listener.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

namespace quindle {

class Connection;
class RequestConnection;

// The live connections of one server: those of its current listener only. At most
// limits::maxConnections of them hold a place, each taken once its whole head came with the
// token; the others, at most limits::maxPendingConnections, are still sending their heads or wait
// with a whole one for a place, in the order they asked. A new connection while those are full
// drops the oldest one still sending its head; when none is, the listener takes no more, and the
// next connection waits in the kernel's queue. It also holds the server's liveness token, which
// lets work queued for later tell whether the server still exists. Every member runs on the
// server's work queue.
class ConnectionTable {
public:
    // Makes the connection that serves an accepted one, or null to refuse it.
    using Make = std::function<std::shared_ptr<RequestConnection>(std::shared_ptr<Connection>)>;
    using StateHandler = std::function<void(ListenerState, std::error_code)>;

    ConnectionTable();
    ~ConnectionTable();
    ConnectionTable(const ConnectionTable&) = delete;
    ConnectionTable& operator=(const ConnectionTable&) = delete;

    // Wraps work for later so that it does nothing once the table has closed.
    template <class Work> auto guard(Work work) const {
        return
            [alive = std::weak_ptr<const int>(alive_), work = std::move(work)](auto&&... arguments) mutable {
                if (auto token = alive.lock()) work(std::forward<decltype(arguments)>(arguments)...);
            };
    }

    // From now on serves the connections of listener through make, and passes on its state
    // reports while it is still the table's listener. Call it before starting the listener.
    void listen(const std::shared_ptr<Listener>& listener, Make make, StateHandler state = nullptr);
    const std::shared_ptr<Listener>& listener() const { return listener_; }
    bool empty() const { return clients_.empty(); }
    // Visits each live connection, in no particular order.
    template <class Visit> void forEach(Visit visit) const {
        for (const auto& [id, client] : clients_)
            visit(*client.connection);
    }
    // Forgets a connection that ended, which frees its place for the one that waited longest;
    // false when a shutdown or a newer connection cut it off first.
    bool remove(const std::string& id);
    // Closes the listener and cuts off every live connection at once.
    void shutdown();
    // Shuts down for good: guarded work, queued or yet to come, does nothing. Called on the work
    // queue, so work already running there keeps its server until it returns.
    void close();

private:
    enum class Stage { head, waiting, placed };
    struct Client {
        std::shared_ptr<RequestConnection> connection;
        std::uint64_t arrival = 0;
        Stage stage = Stage::head;
    };

    void accept(const std::shared_ptr<Listener>& listener, std::shared_ptr<Connection> connection,
                const Make& make);
    // Whether the connection may go on now; otherwise it waits in line.
    bool requestPlace(const std::string& id);
    // Hands free places to those waiting, in the order they asked.
    void grantPlaces();
    // Makes room for a new connection among those without a place; false when there is none.
    bool makeRoom();
    void pauseWhenFull();

    std::shared_ptr<const int> alive_;
    std::shared_ptr<Listener> listener_;
    std::map<std::string, Client> clients_;
    std::deque<std::string> waiting_;
    std::size_t placed_ = 0;
    std::uint64_t arrivals_ = 0;
};

} // namespace quindle
