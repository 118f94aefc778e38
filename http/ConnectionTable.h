#pragma once

#include "net/Listener.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

namespace quindle {

class Connection;
class RequestConnection;

// The live connections of one server: those of its current listener only, at most
// limits::maxConnections at a time. While every place is taken the listener takes no more, so
// the next connection waits in the kernel's queue until one frees. It also holds the server's
// liveness token, which lets work queued for later tell whether the server still exists.
// Every member runs on the server's work queue.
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
    template <class Work>
    auto guard(Work work) const {
        return [alive = std::weak_ptr<const int>(alive_), work = std::move(work)](auto&&... arguments) mutable {
            if (auto token = alive.lock()) work(std::forward<decltype(arguments)>(arguments)...);
        };
    }

    // From now on serves the connections of listener through make, and passes on its state
    // reports while it is still the table's listener. Call it before starting the listener.
    void listen(const std::shared_ptr<Listener>& listener, Make make, StateHandler state = nullptr);
    const std::shared_ptr<Listener>& listener() const { return listener_; }
    bool empty() const { return clients_.empty(); }
    // Visits each live connection, in no particular order.
    template <class Visit>
    void forEach(Visit visit) const {
        for (const auto& [id, client] : clients_) visit(*client);
    }
    // Forgets a connection that ended, which frees its place; false when a shutdown cut it off
    // first.
    bool remove(const std::string& id);
    // Closes the listener and cuts off every live connection at once.
    void shutdown();
    // Shuts down for good: guarded work, queued or yet to come, does nothing. Called on the work
    // queue, so work already running there keeps its server until it returns.
    void close();

private:
    void accept(const std::shared_ptr<Listener>& listener, std::shared_ptr<Connection> connection,
                const Make& make);

    std::shared_ptr<const int> alive_;
    std::shared_ptr<Listener> listener_;
    std::map<std::string, std::shared_ptr<RequestConnection>> clients_;
};

} // namespace quindle
