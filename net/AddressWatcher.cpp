#include "net/AddressWatcher.h"

#include "net/UniqueFd.h"
#include "net/WorkQueue.h"

#include <asio/error.hpp>
#include <asio/generic/raw_protocol.hpp>
#include <asio/post.hpp>

#include <array>
#include <cerrno>
#include <cstring>
#include <libmnl/libmnl.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quindle {

namespace {

class AddressCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "quindle.address"; }
    // The system's own words for logs; the window and the terminal say it in the user's language.
    std::string message(int value) const override {
        asio::ip::address_v4 address(static_cast<asio::ip::address_v4::uint_type>(value));
        return "address " + address.to_string() + " left this computer";
    }
};

// Whether the system still treats the address as its own: binding it works only then.
// Anything else going wrong is no proof that it left.
bool stillLocal(const asio::ip::address_v4& address) {
    UniqueFd descriptor(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!descriptor) return true;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    auto bytes = address.to_bytes();
    std::memcpy(&local.sin_addr, bytes.data(), bytes.size());
    return ::bind(descriptor.get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0 ||
           errno != EADDRNOTAVAIL;
}

} // namespace

const std::error_category& addressCategory() {
    static const AddressCategory category;
    return category;
}

std::error_code addressGoneError(const asio::ip::address_v4& address) {
    return {static_cast<int>(address.to_uint()), addressCategory()};
}

namespace {

// IFA_LOCAL is the interface's own address; IFA_ADDRESS is the peer's on a point-to-point
// link and stands for the local one only when IFA_LOCAL is absent.
struct Addresses {
    const nlattr* local = nullptr;
    const nlattr* other = nullptr;
};

int noteAddress(const nlattr* attribute, void* data) {
    auto& addresses = *static_cast<Addresses*>(data);
    if (mnl_attr_get_payload_len(attribute) != 4) return MNL_CB_OK;
    if (mnl_attr_get_type(attribute) == IFA_LOCAL) addresses.local = attribute;
    if (mnl_attr_get_type(attribute) == IFA_ADDRESS) addresses.other = attribute;
    return MNL_CB_OK;
}

struct Search {
    std::array<std::uint8_t, 4> wanted;
    bool found = false;
};

int checkMessage(const nlmsghdr* header, void* data) {
    auto& search = *static_cast<Search*>(data);
    // The attribute walk runs to the padded end of the message; the kernel always pads, so an
    // unpadded length is malformed and could reach past the datagram.
    if (header->nlmsg_type != RTM_DELADDR || header->nlmsg_len % MNL_ALIGNTO != 0 ||
        mnl_nlmsg_get_payload_len(header) < sizeof(ifaddrmsg))
        return MNL_CB_OK;
    if (static_cast<const ifaddrmsg*>(mnl_nlmsg_get_payload(header))->ifa_family != AF_INET) return MNL_CB_OK;
    Addresses addresses;
    mnl_attr_parse(header, sizeof(ifaddrmsg), noteAddress, &addresses);
    const nlattr* removed = addresses.local ? addresses.local : addresses.other;
    search.found = removed && std::memcmp(mnl_attr_get_payload(removed), search.wanted.data(), 4) == 0;
    return search.found ? MNL_CB_STOP : MNL_CB_OK;
}

int checkArrival(const nlmsghdr* header, void* data) {
    auto& found = *static_cast<bool*>(data);
    if (header->nlmsg_type == RTM_NEWADDR && mnl_nlmsg_get_payload_len(header) >= sizeof(ifaddrmsg))
        found = static_cast<const ifaddrmsg*>(mnl_nlmsg_get_payload(header))->ifa_family == AF_INET;
    if (header->nlmsg_type == RTM_NEWLINK && mnl_nlmsg_get_payload_len(header) >= sizeof(ifinfomsg))
        found = (static_cast<const ifinfomsg*>(mnl_nlmsg_get_payload(header))->ifi_flags & IFF_UP) != 0;
    return found ? MNL_CB_STOP : MNL_CB_OK;
}

} // namespace

bool announcesArrival(std::span<const std::uint8_t> datagram) {
    if (reinterpret_cast<std::uintptr_t>(datagram.data()) % alignof(nlmsghdr) != 0) return false;
    bool found = false;
    mnl_cb_run(datagram.data(), datagram.size(), 0, 0, checkArrival, &found);
    return found;
}

bool announcesRemoval(std::span<const std::uint8_t> datagram, const asio::ip::address_v4& address) {
    // libmnl reads the headers in place.
    if (reinterpret_cast<std::uintptr_t>(datagram.data()) % alignof(nlmsghdr) != 0) return false;
    Search search{address.to_bytes()};
    mnl_cb_run(datagram.data(), datagram.size(), 0, 0, checkMessage, &search);
    return search.found;
}

struct AddressWatcher::State {
    State(asio::io_context& io, const asio::ip::address_v4& watched) : socket(io), address(watched) {}
    asio::generic::raw_protocol::socket socket;
    asio::generic::raw_protocol::endpoint sender;
    alignas(nlmsghdr) std::array<std::uint8_t, 16384> buffer;
    asio::ip::address_v4 address;
    Handler handler;
    bool arrival = false;
    bool started = false;
    bool cancelled = false;
};

namespace {

bool fromKernel(const asio::generic::raw_protocol::endpoint& sender) {
    if (sender.size() < sizeof(sockaddr_nl)) return false;
    sockaddr_nl address;
    std::memcpy(&address, sender.data(), sizeof address);
    return address.nl_family == AF_NETLINK && address.nl_pid == 0;
}

} // namespace

void AddressWatcher::finish(const std::shared_ptr<State>& state) {
    auto handler = std::move(state->handler);
    state->cancelled = true;
    std::error_code ignored;
    state->socket.close(ignored);
    if (handler) handler(state->arrival ? std::error_code{} : addressGoneError(state->address));
}

// A pending read shares the state, so one that completes after the watcher is gone
// finds it alive, sees it cancelled and does nothing.
void AddressWatcher::receiveNext(const std::shared_ptr<State>& state) {
    state->socket.async_receive_from(
        asio::buffer(state->buffer), state->sender, [state](std::error_code error, std::size_t size) {
            if (state->cancelled) return;
            if (error == asio::error::no_buffer_space) {
                // Notifications overflowed and some were lost: ask the system directly.
                if (state->arrival || !stillLocal(state->address)) return finish(state);
                return receiveNext(state);
            }
            // Any other failure of the notification socket ends the watch; the listener
            // itself is unaffected.
            if (error) return;
            // Only the kernel speaks for the system's addresses; other processes could
            // send to this socket too.
            const std::span datagram(state->buffer.data(), size);
            if (fromKernel(state->sender) &&
                (state->arrival ? announcesArrival(datagram) : announcesRemoval(datagram, state->address)))
                return finish(state);
            receiveNext(state);
        });
}

Result<std::unique_ptr<AddressWatcher>> AddressWatcher::create(WorkQueue& queue,
                                                               const asio::ip::address_v4& address) {
    return subscribe(std::make_shared<State>(queue.context(), address), RTMGRP_IPV4_IFADDR);
}

Result<std::unique_ptr<AddressWatcher>> AddressWatcher::createForArrival(WorkQueue& queue) {
    auto state = std::make_shared<State>(queue.context(), asio::ip::address_v4());
    state->arrival = true;
    // An interface that comes up keeps the addresses it had, and announces only itself.
    return subscribe(std::move(state), RTMGRP_IPV4_IFADDR | RTMGRP_LINK);
}

Result<std::unique_ptr<AddressWatcher>> AddressWatcher::subscribe(std::shared_ptr<State> state,
                                                                  unsigned groups) {
    std::error_code error;
    state->socket.open(asio::generic::raw_protocol(AF_NETLINK, NETLINK_ROUTE), error);
    if (error) return error;
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    local.nl_groups = groups;
    state->socket.bind(asio::generic::raw_protocol::endpoint(&local, sizeof local, NETLINK_ROUTE), error);
    if (error) return error;
    return std::unique_ptr<AddressWatcher>(new AddressWatcher(std::move(state)));
}

AddressWatcher::AddressWatcher(std::shared_ptr<State> state) : state_(std::move(state)) {}

AddressWatcher::~AddressWatcher() {
    cancel();
}

void AddressWatcher::start(Handler handler) {
    if (state_->cancelled || state_->started) return;
    state_->started = true;
    state_->handler = std::move(handler);
    asio::post(state_->socket.get_executor(), [state = state_] {
        if (!state->cancelled) receiveNext(state);
    });
}

void AddressWatcher::cancel() {
    if (state_->cancelled) return;
    state_->cancelled = true;
    state_->handler = nullptr;
    std::error_code ignored;
    state_->socket.close(ignored);
}

} // namespace quindle
