#pragma once

#include "net/Result.h"

#include <asio/ip/address_v4.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <system_error>

namespace quindle {

class WorkQueue;

// Errors of this category say that an IPv4 address has left the system; the value
// carries the address so that the description can name it.
const std::error_category& addressCategory();
std::error_code addressGoneError(const asio::ip::address_v4& address);

// Whether one datagram of route notifications reports that the address was removed. The
// datagram lies as received, aligned for its message headers; an unaligned one reports nothing.
bool announcesRemoval(std::span<const std::uint8_t> datagram, const asio::ip::address_v4& address);

// Whether one datagram of route notifications reports a new IPv4 address, or an interface that
// came up (its addresses usable again); aligned as for announcesRemoval.
bool announcesArrival(std::span<const std::uint8_t> datagram);

// Watches the kernel's address notifications for the removal of one IPv4 address
// (the address itself deleted, or its interface gone), or for the arrival of any. The handler
// runs on the work queue at most once, and never after cancel() or destruction; an arrival
// reports no error.
class AddressWatcher {
public:
    using Handler = std::function<void(std::error_code)>;

    // Subscribes at once, so a removal right after this returns is still seen once
    // start() runs.
    static Result<std::unique_ptr<AddressWatcher>> create(WorkQueue& queue,
                                                          const asio::ip::address_v4& address);
    // Reports the first address that appears, or an interface that comes up, and also a burst
    // of notifications too large to read: something may have come, worth looking again.
    static Result<std::unique_ptr<AddressWatcher>> createForArrival(WorkQueue& queue);
    ~AddressWatcher();
    AddressWatcher(const AddressWatcher&) = delete;
    AddressWatcher& operator=(const AddressWatcher&) = delete;

    // Begins reading notifications on the queue.
    void start(Handler handler);
    void cancel();

private:
    struct State;
    explicit AddressWatcher(std::shared_ptr<State> state);
    static Result<std::unique_ptr<AddressWatcher>> subscribe(std::shared_ptr<State> state, unsigned groups);
    static void receiveNext(const std::shared_ptr<State>& state);
    static void finish(const std::shared_ptr<State>& state);
    std::shared_ptr<State> state_;
};

} // namespace quindle
