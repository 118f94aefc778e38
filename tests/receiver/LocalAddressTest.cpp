/*
 * Checks which of the computer's IPv4 addresses is picked, and in what order the candidates are
 * offered, using made-up interface lists instead of the real network. Entries pass a filter on
 * family, flags, address range and interface name; the rest are ranked with the default route's
 * interface first, then by natural name order, with tunnels last. One group of tests looks at the
 * single choice, another at the whole ranking, and a third at reading the default route's
 * interface from a routing table given as text. The tables mostly pair a winner with a rival that
 * would win if one rule were missing.
 */
#include "net/LocalAddress.h"

#include <gtest/gtest.h>

#include <net/if.h>
#include <sys/socket.h>

namespace quindle {
namespace {

// The flag sets differ in what the filter looks at: down lacks IFF_UP, while loopback has IFF_UP
// and can be turned away for IFF_LOOPBACK even under a name such as en0.
constexpr unsigned up = IFF_UP | IFF_BROADCAST | IFF_RUNNING | IFF_MULTICAST;
constexpr unsigned down = IFF_BROADCAST | IFF_MULTICAST;
constexpr unsigned loopback = IFF_UP | IFF_LOOPBACK | IFF_RUNNING;

// The four numbers are the address in reading order, so v4("en0", up, 10, 0, 0, 7) stands for
// 10.0.0.7.
InterfaceEntry v4(std::string name, unsigned flags, std::uint8_t a, std::uint8_t b, std::uint8_t c,
                  std::uint8_t d) {
    return {std::move(name), flags, AF_INET, {a, b, c, d}};
}

// An IPv6 entry carries bytes in the same field that would read as a private IPv4
// address, so only the family can keep it out.
InterfaceEntry v6(std::string name, unsigned flags) {
    return {std::move(name), flags, AF_INET6, {10, 0, 0, 1}};
}

// The order of the entries matters, since it settles ties. An expected nullopt means that no entry
// qualifies; the label is printed when a case fails.
struct Case {
    const char* label;
    std::vector<InterfaceEntry> entries;
    std::optional<std::string> expected;
};

// No default route is passed here, so names alone rank the usable entries.
TEST(ChooseLocalIPv4, FollowsTheRules) {
    // Names compare piece by piece, with digit runs taken as numbers: en2 beats en10 because 2 <
    // 10, though plain text order would say otherwise. The long runs do not fit in 64 bits, so
    // converting them to an integer would lose the order. Letters ignore case: by byte value enB
    // would come before ena. en01 and en1 are equal, and the first listed wins. The range cases
    // sit on both sides of each border, such as 172.15, 172.16, 172.31 and 172.32.
    const std::vector<Case> cases = {
        {"interface name decides over range",
         {v4("en0", up, 192, 168, 1, 23), v4("en7", up, 10, 0, 0, 5)},
         "192.168.1.23"},
        {"digit runs compare by value",
         {v4("en10", up, 10, 0, 0, 9), v4("en2", up, 10, 0, 0, 4)},
         "10.0.0.4"},
        {"public address skipped", {v4("en0", up, 8, 8, 4, 4), v4("en1", up, 192, 168, 0, 8)}, "192.168.0.8"},
        {"172.16 is private", {v4("en0", up, 172, 16, 0, 1)}, "172.16.0.1"},
        {"172.31 is private", {v4("en0", up, 172, 31, 255, 254)}, "172.31.255.254"},
        {"10/8 is private", {v4("en0", up, 10, 255, 255, 255)}, "10.255.255.255"},
        {"172.15 is not", {v4("en0", up, 172, 15, 0, 1)}, std::nullopt},
        {"172.32 is not", {v4("en0", up, 172, 32, 0, 1)}, std::nullopt},
        {"link-local is not", {v4("en0", up, 169, 254, 3, 4)}, std::nullopt},
        {"shared address space is not", {v4("en0", up, 100, 64, 0, 1)}, std::nullopt},
        {"192.169 is not", {v4("en0", up, 192, 169, 0, 1)}, std::nullopt},
        {"11/8 is not", {v4("en0", up, 11, 0, 0, 1)}, std::nullopt},
        {"only interfaces that lead into this computer",
         {v4("docker0", up, 172, 17, 0, 1), v4("br-3f2a9c", up, 172, 18, 0, 1),
          v4("virbr0", up, 192, 168, 122, 1), v4("veth1a2b3c", up, 10, 0, 3, 1),
          v4("lxcbr0", up, 10, 0, 4, 1), v4("lxdbr0", up, 10, 0, 5, 1), v4("podman0", up, 10, 88, 0, 1),
          v4("vboxnet0", up, 192, 168, 56, 1), v4("vmnet8", up, 192, 168, 8, 1)},
         std::nullopt},
        {"loopback interfaces",
         {v4("lo", loopback, 10, 0, 0, 1), v4("lo0", loopback, 10, 0, 0, 2)},
         std::nullopt},
        {"loopback flag on an en interface", {v4("en0", loopback, 10, 0, 0, 1)}, std::nullopt},
        {"en interface down", {v4("en0", down, 192, 168, 1, 23)}, std::nullopt},
        {"down interface does not hide a later one",
         {v4("en0", down, 192, 168, 1, 23), v4("en1", up, 10, 0, 0, 7)},
         "10.0.0.7"},
        {"two addresses on one interface: first listed",
         {v4("en0", up, 192, 168, 1, 40), v4("en0", up, 10, 0, 0, 3)},
         "192.168.1.40"},
        {"IPv6 ignored", {v6("en0", up), v4("en1", up, 192, 168, 5, 5), v6("en0", up)}, "192.168.5.5"},
        {"IPv6 only", {v6("en0", up)}, std::nullopt},
        {"entry without an address", {{"en0", up, 0, {10, 0, 0, 1}}}, std::nullopt},
        {"eth qualifies", {v4("eth0", up, 192, 168, 0, 2)}, "192.168.0.2"},
        {"wlan qualifies", {v4("wlan0", up, 192, 168, 0, 3)}, "192.168.0.3"},
        {"predictable names qualify",
         {v4("wlp2s0", up, 10, 1, 0, 1), v4("enp3s0", up, 10, 2, 0, 1)},
         "10.2.0.1"},
        {"natural order across prefixes",
         {v4("wlan0", up, 10, 0, 0, 1), v4("eth1", up, 10, 0, 0, 2), v4("enx0a", up, 10, 0, 0, 3)},
         "10.0.0.3"},
        {"letters compare without case",
         {v4("enB", up, 10, 0, 0, 1), v4("ena", up, 10, 0, 0, 2)},
         "10.0.0.2"},
        {"long digit runs",
         {v4("en100000000000000000001", up, 10, 0, 0, 1), v4("en99999999999999999999", up, 10, 0, 0, 2)},
         "10.0.0.2"},
        {"leading zeros keep list order",
         {v4("en01", up, 10, 0, 0, 1), v4("en1", up, 10, 0, 0, 2)},
         "10.0.0.1"},
        {"ties keep list order",
         {v4("en3", up, 10, 0, 0, 9), v4("en1", up, 10, 0, 0, 1), v4("en1", up, 10, 0, 0, 2)},
         "10.0.0.1"},
        {"a bridge", {v4("br0", up, 192, 168, 1, 20)}, "192.168.1.20"},
        {"USB tethering under its old name", {v4("usb0", up, 192, 168, 42, 129)}, "192.168.42.129"},
        {"a bond", {v4("bond0", up, 10, 3, 0, 2)}, "10.3.0.2"},
        {"a name of any shape", {v4("lan", up, 10, 3, 0, 3)}, "10.3.0.3"},
        {"a bridge beside docker's",
         {v4("br-abc", up, 172, 18, 0, 1), v4("br0", up, 192, 168, 1, 20)},
         "192.168.1.20"},
        {"a tunnel only when nothing else is there", {v4("wg0", up, 10, 8, 0, 2)}, "10.8.0.2"},
        {"a tunnel after a name that sorts later",
         {v4("tun0", up, 10, 8, 0, 2), v4("wlan0", up, 192, 168, 0, 4)},
         "192.168.0.4"},
        {"a point-to-point link counts as a tunnel",
         {v4("ppp0", up | IFF_POINTOPOINT, 10, 64, 0, 2), v4("usb0", up, 192, 168, 42, 7)},
         "192.168.42.7"},
        {"empty list", {}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chooseLocalIPv4(c.entries), c.expected) << c.label;
}

// The default route is given as an interface name, and an empty string means there is none.
struct RouteCase {
    const char* label;
    std::vector<InterfaceEntry> entries;
    std::string defaultRoute;
    std::optional<std::string> expected;
};

TEST(ChooseLocalIPv4, TheDefaultRouteDecidesAmongReachableInterfaces) {
    const std::vector<InterfaceEntry> wiredAndTethered = {v4("enp3s0", up, 10, 0, 0, 7),
                                                          v4("usb0", up, 192, 168, 42, 129)};
    // The default route reorders interfaces but admits none: a name whose entries are filtered out
    // (docker0, an interface that is down, a public address) lifts nothing, and the natural order
    // stands. Nor does it move a tunnel ahead of an ordinary interface, so wlan0 still beats wg0
    // when the route goes through wg0.
    const std::vector<RouteCase> cases = {
        {"no default route: natural order", wiredAndTethered, "", "10.0.0.7"},
        {"the default route lifts a later name", wiredAndTethered, "usb0", "192.168.42.129"},
        {"the default route on the first name", wiredAndTethered, "enp3s0", "10.0.0.7"},
        {"a bridge with the default route",
         {v4("enp3s0", up, 10, 0, 0, 7), v4("br0", up, 192, 168, 1, 20)},
         "br0",
         "192.168.1.20"},
        {"a default route through an interface without a usable address",
         {v4("usb0", up, 192, 168, 42, 129), v4("bond0", up, 8, 8, 8, 8)},
         "bond0",
         "192.168.42.129"},
        {"a default route through docker's bridge lifts nothing",
         {v4("docker0", up, 172, 17, 0, 1), v4("wlan0", up, 192, 168, 0, 4)},
         "docker0",
         "192.168.0.4"},
        {"a full tunnel with the default route still comes last",
         {v4("wg0", up, 10, 8, 0, 2), v4("wlan0", up, 192, 168, 0, 4)},
         "wg0",
         "192.168.0.4"},
        {"a default route through a down interface lifts nothing",
         {v4("usb0", down, 192, 168, 42, 129), v4("wlan0", up, 192, 168, 0, 4)},
         "usb0",
         "192.168.0.4"},
        {"the name must match whole",
         {v4("usb0", up, 192, 168, 42, 129), v4("usb1", up, 10, 0, 0, 9)},
         "usb",
         "192.168.42.129"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chooseLocalIPv4(c.entries, c.defaultRoute), c.expected) << c.label;
}

// What "换地址" offers: the default route's interface, the other reachable ones in natural
// order, tunnels last; the inward ones nowhere.
TEST(RankLocalIPv4, OffersReachableInterfacesFirstAndTunnelsLast) {
    const std::vector<InterfaceEntry> entries = {
        v4("wg0", up, 10, 8, 0, 2),           v4("tun0", up, 10, 9, 0, 2),
        v4("tailscale0", up, 10, 10, 0, 2),   v4("tailscale1", up, 100, 101, 1, 2),
        v4("br0", up, 192, 168, 1, 20),       v4("usb0", up, 192, 168, 42, 129),
        v4("bond0", up, 10, 3, 0, 2),         v4("docker0", up, 172, 17, 0, 1),
        v4("br-abc", up, 172, 18, 0, 1),      v4("virbr0", up, 192, 168, 122, 1),
        v4("veth9f8e7d", up, 169, 254, 1, 1), v4("veth1", up, 10, 200, 0, 1),
        v4("lxcbr0", up, 10, 0, 3, 1),        v4("podman1", up, 10, 89, 0, 1),
        v4("enp3s0", up, 10, 0, 0, 7),
    };
    // usb0 leads through the default route, then bond0, br0 and enp3s0 follow by name. The tunnels
    // form a group of their own behind them, again by name: tailscale0, tun0, wg0.
    const std::vector<LocalAddress> expected = {
        {"192.168.42.129", "usb0"},  {"10.3.0.2", "bond0"}, {"192.168.1.20", "br0"}, {"10.0.0.7", "enp3s0"},
        {"10.10.0.2", "tailscale0"}, {"10.9.0.2", "tun0"},  {"10.8.0.2", "wg0"},
    };
    EXPECT_EQ(rankLocalIPv4(entries, "usb0"), expected);
}

TEST(DefaultRouteInterface, ReadsTheLowestMetricDefaultRoute) {
    // Tab-separated columns as Linux gives them in /proc/net/route, where addresses, masks and
    // flags are hexadecimal and the metric is decimal.
    const std::string heading =
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
    // Only the columns that decide the result are parameters; the others stay the same in each
    // row. The spaces before the line break stand for the padding of the table's last column.
    auto row = [](const char* name, const char* destination, const char* flags, const char* metric,
                  const char* mask) {
        return std::string(name) + "\t" + destination + "\t0132A8C0\t" + flags + "\t0\t0\t" + metric + "\t" +
               mask + "\t0\t0\t0   \n";
    };
    // A default route needs both destination and mask at zero and the up flag, the lowest bit,
    // which 0001 and 0003 have and 0002 lacks. The rows that must not count have metric 0, so they
    // would beat br0 at 100 if they were accepted. Malformed means too few columns, as for usb0,
    // or a metric that is no number, as for bond0. In the last case a valid row stands first and
    // still gives nothing, because the first line is skipped whatever it holds.
    const struct {
        const char* label;
        std::string table;
        std::string expected;
    } cases[] = {
        {"nothing read", "", ""},
        {"no default route", heading + row("wlan0", "0000A8C0", "0001", "600", "00FFFFFF"), ""},
        {"one default route",
         heading + row("wlan0", "0000A8C0", "0001", "600", "00FFFFFF") +
             row("wlan0", "00000000", "0003", "600", "00000000"),
         "wlan0"},
        {"the lowest metric wins",
         heading + row("wlan0", "00000000", "0003", "600", "00000000") +
             row("usb0", "00000000", "0003", "100", "00000000") +
             row("br0", "00000000", "0003", "425", "00000000"),
         "usb0"},
        {"equal metrics: the first listed",
         heading + row("br0", "00000000", "0003", "100", "00000000") +
             row("usb0", "00000000", "0003", "100", "00000000"),
         "br0"},
        {"a route that is not up does not count",
         heading + row("usb0", "00000000", "0002", "0", "00000000") +
             row("br0", "00000000", "0003", "100", "00000000"),
         "br0"},
        {"a host route to 0.0.0.0 with a mask is not the default",
         heading + row("usb0", "00000000", "0003", "0", "000000FF") +
             row("br0", "00000000", "0003", "100", "00000000"),
         "br0"},
        {"a malformed row is skipped",
         heading + "usb0\t00000000\t0\n" + row("bond0", "00000000", "0003", "x", "00000000") +
             row("br0", "00000000", "0003", "100", "00000000"),
         "br0"},
        {"the heading is never a route", row("usb0", "00000000", "0003", "0", "00000000"), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(defaultRouteInterface(c.table), c.expected) << c.label;
}

// The ranking must not depend on where the winner stands in the list.
TEST(ChooseLocalIPv4, OrderOfNamesIsNaturalWhereverTheyStand) {
    // eth9 before eth10 needs numeric comparison, and wl0 before wlan0 needs a digit to sort ahead
    // of a letter.
    const std::vector<std::string> ascending = {"en0",  "en2",   "en10", "eth0",
                                                "eth9", "eth10", "wl0",  "wlan0"};
    for (std::size_t winner = 0; winner < ascending.size(); ++winner) {
        std::vector<InterfaceEntry> entries;
        // Listed in reverse so that list order alone would pick the wrong one.
        for (std::size_t i = ascending.size(); i-- > winner;)
            entries.push_back(v4(ascending[i], up, 10, 0, 0, static_cast<std::uint8_t>(i)));
        EXPECT_EQ(chooseLocalIPv4(entries), "10.0.0." + std::to_string(winner)) << ascending[winner];
    }
}

// The whole ranking: every usable address once, with its interface, the filtered ones left
// out, two addresses of one interface in list order.
TEST(RankLocalIPv4, ListsEveryCandidateInRankOrder) {
    // Four of the nine remain. The others fail one rule each: docker0 by name, en0 once by family
    // and once for being down, en3 for its public address and lo for its loopback flag.
    const std::vector<InterfaceEntry> entries = {
        v4("wl0", up, 10, 0, 0, 5),      v4("docker0", up, 172, 17, 0, 1),
        v4("en10", up, 192, 168, 7, 2),  v6("en0", up),
        v4("en0", down, 192, 168, 9, 9), v4("en2", up, 192, 168, 77, 5),
        v4("en2", up, 172, 16, 3, 4),    v4("en3", up, 8, 8, 8, 8),
        v4("lo", loopback, 10, 1, 1, 1),
    };
    const std::vector<LocalAddress> expected = {
        {"192.168.77.5", "en2"}, {"172.16.3.4", "en2"}, {"192.168.7.2", "en10"}, {"10.0.0.5", "wl0"}};
    EXPECT_EQ(rankLocalIPv4(entries), expected);
    // The single choice has to agree with the head of the ranking, or the address in use would
    // differ from the first one offered.
    EXPECT_EQ(chooseLocalIPv4(entries), expected.front().address);
    EXPECT_TRUE(rankLocalIPv4({}).empty());
}

} // namespace
} // namespace quindle
