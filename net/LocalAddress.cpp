/*
 * Finds the private IPv4 addresses of this machine's wired and wireless interfaces and orders them
 * by interface name. systemInterfaces copies the getifaddrs list into plain entries, rankLocalIPv4
 * filters and sorts them, and chooseLocalIPv4 takes the first. Filtering and ranking depend only
 * on the entries passed in, so they also work on a made-up list.
 */
#include "net/LocalAddress.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <charconv>
#include <cstring>
#include <ifaddrs.h>
#include <memory>
#include <net/if.h>
#include <netinet/in.h>
#include <string_view>
#include <sys/socket.h>
#include <utility>

namespace quindle {

namespace {

// Linux names its wired interfaces en* or eth*, its wireless ones wl*.
bool isWiredOrWireless(std::string_view name) {
    return name.starts_with("en") || name.starts_with("eth") || name.starts_with("wl");
}

// The text split at "." without empty pieces, each piece read as a decimal integer;
// pieces that do not read as one are dropped.
std::vector<long long> dottedNumbers(std::string_view text) {
    std::vector<long long> numbers;
    while (!text.empty()) {
        auto dot = text.find('.');
        auto piece = text.substr(0, dot);
        // Without a further dot, substr above has taken the whole rest and the empty view ends the
        // loop.
        text = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
        if (piece.empty()) continue;
        long long value = 0;
        auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
        // from_chars stops at the first character it cannot use, so the end check is what drops
        // "12a" instead of reading it as 12.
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
            // order as text, so no run is too long to compare. For en2 and en10 the lengths are 1
            // and 2, which puts en2 first.
            if (valueA.size() != valueB.size()) return valueA.size() < valueB.size();
            if (valueA != valueB) return valueA < valueB;
            i = endA;
            j = endB;
            continue;
        }
        // tolower is undefined for negative values, which a plain char above 127 may have.
        int ca = std::tolower(static_cast<unsigned char>(a[i]));
        int cb = std::tolower(static_cast<unsigned char>(b[j]));
        if (ca != cb) return ca < cb;
        ++i;
        ++j;
    }
    // At least one name is used up, and the one with less left comes first: "en" before "en0".
    // "eth1" and "eth01" both have nothing left and count as equal, so the stable sort keeps their
    // list order.
    return a.size() - i < b.size() - j;
}

} // namespace

std::vector<LocalAddress> rankLocalIPv4(const std::vector<InterfaceEntry>& entries) {
    std::vector<LocalAddress> ranked;
    for (const auto& entry : entries) {
        if (entry.family != AF_INET) continue;
        if (!(entry.flags & IFF_UP) || (entry.flags & IFF_LOOPBACK)) continue;
        if (!isWiredOrWireless(entry.name)) continue;
        in_addr address{};
        std::memcpy(&address, entry.ipv4.data(), sizeof address);
        char buffer[INET_ADDRSTRLEN] = {};
        if (!inet_ntop(AF_INET, &address, buffer, sizeof buffer)) continue;
        std::string text(buffer);
        auto numbers = dottedNumbers(text);
        if (numbers.size() != 4 || !isPrivate(numbers)) continue;
        ranked.push_back({std::move(text), entry.name});
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        return naturalLess(a.interfaceName, b.interfaceName);
    });
    return ranked;
}

std::optional<std::string> chooseLocalIPv4(const std::vector<InterfaceEntry>& entries) {
    auto ranked = rankLocalIPv4(entries);
    if (ranked.empty()) return std::nullopt;
    return ranked.front().address;
}

namespace {

std::vector<InterfaceEntry> systemInterfaces() {
    ifaddrs* head = nullptr;
    // A failure looks like a machine without interfaces: callers get an empty ranking or no
    // address, not an error.
    if (getifaddrs(&head) != 0) return {};
    std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> list(head, &freeifaddrs);
    std::vector<InterfaceEntry> entries;
    for (const ifaddrs* item = head; item; item = item->ifa_next) {
        // getifaddrs gives a null address for an interface that has none.
        if (!item->ifa_name || !item->ifa_addr) continue;
        InterfaceEntry entry{item->ifa_name, item->ifa_flags, item->ifa_addr->sa_family, {}};
        if (entry.family == AF_INET) {
            const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(item->ifa_addr);
            // Copied byte for byte, which keeps the network order that inet_ntop expects later.
            std::memcpy(entry.ipv4.data(), &ipv4->sin_addr, entry.ipv4.size());
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

} // namespace

std::optional<std::string> localIPv4() {
    return chooseLocalIPv4(systemInterfaces());
}

std::vector<LocalAddress> localIPv4Candidates() {
    return rankLocalIPv4(systemInterfaces());
}

} // namespace quindle
