#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quindle {

// One entry of the system's interface address list, as far as choosing an address needs it.
struct InterfaceEntry {
    std::string name;
    unsigned flags = 0;                 // IFF_* bits
    int family = 0;                     // family of the entry's socket address; 0 when it has none
    std::array<std::uint8_t, 4> ipv4{}; // the address in network order when family is AF_INET
};

// A usable address of this computer and the interface that holds it.
struct LocalAddress {
    std::string address; // as inet_ntop writes it
    std::string interfaceName;
    bool operator==(const LocalAddress&) const = default;
};

// Every private-range IPv4 address of an up, non-loopback interface a phone on the same network
// could reach, best first: the interface that carries the default route (named by
// defaultRoute, empty when there is none), then the others, then tunnels; natural name order
// within each (en2 before en10; same names keep list order). Interfaces that only lead into
// this computer (container and virtual-machine bridges, veth ends) are left out.
std::vector<LocalAddress> rankLocalIPv4(const std::vector<InterfaceEntry>& entries,
                                        std::string_view defaultRoute = {});

// The first address of that ranking, as inet_ntop writes it; nothing when no entry qualifies.
std::optional<std::string> chooseLocalIPv4(const std::vector<InterfaceEntry>& entries,
                                           std::string_view defaultRoute = {});

// The interface of the lowest-metric default route in a routing table as /proc/net/route
// prints it; empty when the table has none.
std::string defaultRouteInterface(std::string_view routeTable);

// The same choice over the system's interface list and default route as they are now.
std::optional<std::string> localIPv4();

// The whole ranking over the system's interface list as it is now; the first is localIPv4().
std::vector<LocalAddress> localIPv4Candidates();

} // namespace quindle
