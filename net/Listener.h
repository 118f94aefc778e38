#pragma once

#include "net/Connection.h"
#include "net/Result.h"

#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

namespace quindle {

class AddressWatcher;
class WorkQueue;

enum class ListenerState { ready, waiting, failed };

// What the listener does after accept failed: take the next connection at once, wait out a
// shortage of descriptors or memory first, or give up and report failed.
enum class AcceptFailure { retryNow, retryLater, fatal };
AcceptFailure classifyAcceptFailure(const std::error_code& error);

// A TCP listener bound to one IPv4 address, on a given port or one the system chooses.
// Every handler runs on the work queue.
class Listener : public std::enable_shared_from_this<Listener> {
public:
    using StateHandler = std::function<void(ListenerState, std::error_code)>;
    using ConnectionHandler = std::function<void(std::shared_ptr<Connection>)>;

    // Binds host:port (0: the system chooses).
    static Result<std::shared_ptr<Listener>> create(WorkQueue& queue, const std::string& host,
                                                    std::uint16_t port = 0);
    ~Listener();

    void setStateHandler(StateHandler handler) { stateHandler_ = std::move(handler); }
    void setNewConnectionHandler(ConnectionHandler handler) { connectionHandler_ = std::move(handler); }

    // Starts accepting; ready is reported from the queue.
    void start();
    // The bound port once the listener is ready.
    std::optional<std::uint16_t> port() const;
    // Stops accepting and frees the port; no handler runs afterwards.
    void cancel();
    // Takes no more connections until resume(); meanwhile the kernel's queue holds those that
    // arrive, up to its backlog, and they wait there instead of being turned away.
    void pause();
    void resume();

    // How many accepts have completed, taken or failed; read on the queue. Lets a test
    // tell a paced retry from a busy loop without timing the process.
    std::size_t acceptAttempts() const { return acceptAttempts_; }

    // The bound address went away (reported by the listener's own address watch):
    // the listener stops and reports waiting.
    void reportWaiting(std::error_code error);

private:
    Listener(WorkQueue& queue, asio::ip::tcp::acceptor acceptor, std::unique_ptr<AddressWatcher> watcher);
    void acceptNext();
    void report(ListenerState state, std::error_code error);

    WorkQueue& queue_;
    asio::ip::tcp::acceptor acceptor_;
    std::unique_ptr<AddressWatcher> watcher_;
    asio::steady_timer retryTimer_;
    StateHandler stateHandler_;
    ConnectionHandler connectionHandler_;
    std::optional<std::uint16_t> port_;
    bool cancelled_ = false;
    bool paused_ = false;
    // An accept, or the wait before one, is outstanding.
    bool accepting_ = false;
    std::size_t acceptAttempts_ = 0;
};

} // namespace quindle
