/*
 * Finds the private IPv4 addresses at which a device on the same network could reach this
 * computer, best first. The two functions at the end take a fresh snapshot of the interface list
 * through getifaddrs and of the routing table from /proc/net/route, then hand both to the ranking
 * functions, which work only on the values passed in. Nothing is kept between calls, so an address
 * can be gone by the time it is used. Failing to read either source raises no error: it shows up
 * as an empty list or an empty route name.
 */
#include "net/LocalAddress.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <charconv>
#include <cstring>
#include <fstream>
#include <ifaddrs.h>
#include <memory>
#include <net/if.h>
#include <netinet/in.h>
#include <sstream>
#include <string_view>
#include <sys/socket.h>
#include <utility>

namespace quindle {

namespace {

// Bridges and veth ends that Docker, Podman, LXC/LXD, libvirt, VirtualBox and VMware make for
// their guests: their addresses lead into this computer, never to a phone.
bool leadsOnlyInward(std::string_view name) {
    // Prefixes, not whole names, since numbers or ids follow them. The dash in "br-" matters: a
    // bridge named "br0" does not match and stays on offer.
    for (std::string_view prefix :
         {"docker", "br-", "virbr", "veth", "lxcbr", "lxdbr", "podman", "vboxnet", "vmnet"})
        if (name.starts_with(prefix)) return true;
    return false;
}

// A tunnel reaches a far network, not the room the phone is in; it stays on offer, last.
bool isTunnel(std::string_view name, unsigned flags) {
    // The flag catches point-to-point links whatever their name; the prefixes catch tunnels that
    // do not set it.
    return (flags & IFF_POINTOPOINT) || name.starts_with("tun") || name.starts_with("wg") ||
           name.starts_with("tailscale");
}

// The text split at "." without empty pieces, each piece read as a decimal integer;
// pieces that do not read as one are dropped.
std::vector<long long> dottedNumbers(std::string_view text) {
    std::vector<long long> numbers;
    while (!text.empty()) {
        auto dot = text.find('.');
        auto piece = text.substr(0, dot);
        text = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
        if (piece.empty()) continue;
        long long value = 0;
        auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
        // from_chars stops at the first character that does not fit, so "12x" yields 12 with end
        // short of the piece; comparing end drops it. A number too large for long long sets error
        // and is dropped too.
        if (error == std::errc{} && end == piece.data() + piece.size()) numbers.push_back(value);
    }
    return numbers;
}

bool isPrivate(const std::vector<long long>& n) {
    return n[0] == 10 || (n[0] == 172 && n[1] >= 16 && n[1] <= 31) || (n[0] == 192 && n[1] == 168);
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Digit runs compare by value (leading zeros do not count), other characters
// without regard to case: the order a file browser shows.
bool naturalLess(std::string_view a, std::string_view b) {
    // i and j advance separately, as equal values can differ in length. For "en2" and "en10" the
    // letters match, then the values "2" and "10" differ in length, so "en2" comes first. For
    // "eth01" and "eth1" both values are "1" and neither name is less, which the sort treats as a
    // tie.
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            std::size_t runA = i, runB = j;
            while (runA < a.size() && a[runA] == '0')
                ++runA;
            while (runB < b.size() && b[runB] == '0')
                ++runB;
            std::size_t endA = runA, endB = runB;
            while (endA < a.size() && isDigit(a[endA]))
                ++endA;
            while (endB < b.size() && isDigit(b[endB]))
                ++endB;
            auto valueA = a.substr(runA, endA - runA);
            auto valueB = b.substr(runB, endB - runB);
            // Without leading zeros the longer run is the larger number, and runs of equal length
            // compare as text. No conversion to an integer takes place, so a run of digits of any
            // length cannot overflow. A run of zeros alone has an empty value and sorts below all
            // others.
            if (valueA.size() != valueB.size()) return valueA.size() < valueB.size();
            if (valueA != valueB) return valueA < valueB;
            i = endA;
            j = endB;
            continue;
        }
        int ca = std::tolower(static_cast<unsigned char>(a[i]));
        int cb = std::tolower(static_cast<unsigned char>(b[j]));
        if (ca != cb) return ca < cb;
        ++i;
        ++j;
    }
    // At least one name is used up here, so a name that is the beginning of the other sorts first:
    // "en" before "en0".
    return a.size() - i < b.size() - j;
}

} // namespace

std::vector<LocalAddress> rankLocalIPv4(const std::vector<InterfaceEntry>& entries,
                                        std::string_view defaultRoute) {
    struct Ranked {
        int group; // 0 the default route's interface, 1 any other, 2 a tunnel
        LocalAddress candidate;
    };
    std::vector<Ranked> ranked;
    for (const auto& entry : entries) {
        // Must come before ipv4 is read, which holds an address only for AF_INET.
        if (entry.family != AF_INET) continue;
        if (!(entry.flags & IFF_UP) || (entry.flags & IFF_LOOPBACK)) continue;
        if (leadsOnlyInward(entry.name)) continue;
        in_addr address{};
        std::memcpy(&address, entry.ipv4.data(), sizeof address);
        char buffer[INET_ADDRSTRLEN] = {};
        if (!inet_ntop(AF_INET, &address, buffer, sizeof buffer)) continue;
        std::string text(buffer);
        auto numbers = dottedNumbers(text);
        // The size test has to stand first, as isPrivate indexes without checking.
        if (numbers.size() != 4 || !isPrivate(numbers)) continue;
        // A full tunnel may carry the default route, yet the phone still cannot reach its address.
        const int group = isTunnel(entry.name, entry.flags) ? 2 : entry.name == defaultRoute ? 0 : 1;
        ranked.push_back({group, {std::move(text), entry.name}});
    }
    // Stable, so several addresses of one interface keep the order in which the system listed
    // them.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        if (a.group != b.group) return a.group < b.group;
        return naturalLess(a.candidate.interfaceName, b.candidate.interfaceName);
    });
    std::vector<LocalAddress> candidates;
    for (auto& item : ranked)
        candidates.push_back(std::move(item.candidate));
    return candidates;
}

std::optional<std::string> chooseLocalIPv4(const std::vector<InterfaceEntry>& entries,
                                           std::string_view defaultRoute) {
    auto ranked = rankLocalIPv4(entries, defaultRoute);
    if (ranked.empty()) return std::nullopt;
    return ranked.front().address;
}

std::string defaultRouteInterface(std::string_view routeTable) {
    constexpr unsigned routeUp = 0x1; // RTF_UP
    std::string best;
    std::optional<unsigned long> bestMetric;
    bool heading = true;
    while (!routeTable.empty()) {
        auto end = routeTable.find('\n');
        std::string_view line = routeTable.substr(0, end);
        routeTable = end == std::string_view::npos ? std::string_view{} : routeTable.substr(end + 1);
        // Skips the first line only, which holds the column titles.
        if (std::exchange(heading, false)) continue;
        // Iface Destination Gateway Flags RefCnt Use Metric Mask …, the numbers in hexadecimal
        // but for the counters and the metric.
        std::vector<std::string_view> fields;
        for (std::size_t at = 0; at < line.size();) {
            auto start = line.find_first_not_of(" \t", at);
            if (start == std::string_view::npos) break;
            auto stop = line.find_first_of(" \t", start);
            if (stop == std::string_view::npos) stop = line.size();
            fields.push_back(line.substr(start, stop - start));
            at = stop;
        }
        // The mask is field 7, the last one read below; a blank or cut-off line ends here.
        if (fields.size() < 8) continue;
        auto number = [](std::string_view field, int base) -> std::optional<unsigned long> {
            unsigned long value = 0;
            auto [stop, error] = std::from_chars(field.data(), field.data() + field.size(), value, base);
            if (error != std::errc{} || stop != field.data() + field.size()) return std::nullopt;
            return value;
        };
        auto destination = number(fields[1], 16), flags = number(fields[3], 16),
             metric = number(fields[6], 10), mask = number(fields[7], 16);
        if (!destination || !flags || !metric || !mask) continue;
        if (*destination != 0 || *mask != 0 || !(*flags & routeUp)) continue;
        // On equal metrics the earlier line stays. With eth0 at 100 followed by wlan0 at 600, 600
        // >= 100 skips wlan0 and eth0 is the answer.
        if (bestMetric && *metric >= *bestMetric) continue;
        bestMetric = metric;
        best = std::string(fields[0]);
    }
    return best;
}

namespace {

std::vector<InterfaceEntry> systemInterfaces() {
    ifaddrs* head = nullptr;
    if (getifaddrs(&head) != 0) return {};
    // Frees the whole list on every way out, also when growing entries throws. The names and
    // addresses are therefore copied into each entry.
    std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> list(head, &freeifaddrs);
    std::vector<InterfaceEntry> entries;
    for (const ifaddrs* item = head; item; item = item->ifa_next) {
        // getifaddrs may list an interface without an address, with ifa_addr null; reading its
        // family would crash.
        if (!item->ifa_name || !item->ifa_addr) continue;
        InterfaceEntry entry{item->ifa_name, item->ifa_flags, item->ifa_addr->sa_family, {}};
        if (entry.family == AF_INET) {
            const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(item->ifa_addr);
            std::memcpy(entry.ipv4.data(), &ipv4->sin_addr, entry.ipv4.size());
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

// The main routing table of this process's network namespace.
std::string systemDefaultRoute() {
    std::ifstream file("/proc/net/route");
    std::ostringstream table;
    // When the file cannot be opened nothing is inserted and the table stays empty. The route name
    // is then empty too, and interfaces other than tunnels rank by name alone.
    table << file.rdbuf();
    return defaultRouteInterface(table.str());
}

} // namespace

std::optional<std::string> localIPv4() {
    return chooseLocalIPv4(systemInterfaces(), systemDefaultRoute());
}

std::vector<LocalAddress> localIPv4Candidates() {
    return rankLocalIPv4(systemInterfaces(), systemDefaultRoute());
}

} // namespace quindle
