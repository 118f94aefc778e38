/*
 * Checks how raw route netlink datagrams are judged: whether they announce the loss of a watched
 * IPv4 address, or the arrival of an address or an interface. Small builders lay out each datagram
 * with the kernel's own structs and alignment macros, so the tests need no socket and no change to
 * the machine's network. The tests then join, truncate or corrupt the finished bytes before
 * passing them on. A last test covers the error that reports a lost address.
 */
#include "net/AddressWatcher.h"

#include <gtest/gtest.h>

#include <cstring>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <sys/socket.h>
#include <vector>

namespace quindle {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Address = std::array<std::uint8_t, 4>;

// The value is the bare payload; notice() puts the header in front and the padding behind.
struct Attribute {
    unsigned short type;
    Bytes value;
};

// One route notification about an address, laid out as the kernel sends it.
Bytes notice(unsigned short type, unsigned char family, std::vector<Attribute> attributes) {
    // The attributes start at the aligned end of this fixed part. The vector starts zeroed and
    // resize() adds zeros, so padding bytes are zero too.
    Bytes body(NLMSG_ALIGN(sizeof(ifaddrmsg)));
    ifaddrmsg info{};
    info.ifa_family = family;
    info.ifa_prefixlen = 24;
    info.ifa_index = 3;
    std::memcpy(body.data(), &info, sizeof info);
    for (const auto& attribute : attributes) {
        rtattr header{};
        header.rta_type = attribute.type;
        // The length counts header and payload but not the padding, which only the resize below
        // adds. A four-byte address gives 4 + 4 = 8; a five-byte payload would give 9 and take up
        // 12.
        header.rta_len = RTA_LENGTH(attribute.value.size());
        std::size_t at = body.size();
        body.resize(at + RTA_ALIGN(header.rta_len));
        std::memcpy(body.data() + at, &header, sizeof header);
        std::memcpy(body.data() + at + RTA_LENGTH(0), attribute.value.data(), attribute.value.size());
    }
    nlmsghdr header{};
    header.nlmsg_type = type;
    header.nlmsg_len = NLMSG_LENGTH(body.size());
    // Padded to the alignment so that another message can follow directly, which joining two
    // notices with + relies on.
    Bytes message(NLMSG_ALIGN(header.nlmsg_len));
    std::memcpy(message.data(), &header, sizeof header);
    std::memcpy(message.data() + NLMSG_HDRLEN, body.data(), body.size());
    return message;
}

// One netlink datagram may carry several messages back to back; this builds such a datagram.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes ip(Address a) {
    return {a.begin(), a.end()};
}

const Address watched = {192, 168, 77, 5};
// Differs from the watched address in the last byte only, so a match has to compare all four.
const Address other = {192, 168, 77, 6};
const Bytes label = {'e', 'n', '0', 0};

TEST(AnnouncesRemoval, RecognisesOnlyTheRemovalOfTheWatchedAddress) {
    // The message header takes 16 bytes, ifaddrmsg 8 and the two attributes 8 each, 40 in all. The
    // "cut short" case keeps 36 of them while the header still says 40.
    const Bytes removal =
        notice(RTM_DELADDR, AF_INET, {{IFA_ADDRESS, ip(watched)}, {IFA_LOCAL, ip(watched)}});
    struct Case {
        const char* label;
        Bytes datagram;
        bool expected;
    };
    // IFA_LOCAL is the interface's own address and outranks IFA_ADDRESS, which names the peer on a
    // point-to-point link. IFA_ADDRESS decides only where IFA_LOCAL is absent.
    const std::vector<Case> cases = {
        {"removal of the address", removal, true},
        {"label before the address",
         notice(RTM_DELADDR, AF_INET, {{IFA_LABEL, label}, {IFA_LOCAL, ip(watched)}}), true},
        {"only IFA_ADDRESS present", notice(RTM_DELADDR, AF_INET, {{IFA_ADDRESS, ip(watched)}}), true},
        {"address added",
         notice(RTM_NEWADDR, AF_INET, {{IFA_ADDRESS, ip(watched)}, {IFA_LOCAL, ip(watched)}}), false},
        {"another address removed",
         notice(RTM_DELADDR, AF_INET, {{IFA_ADDRESS, ip(other)}, {IFA_LOCAL, ip(other)}}), false},
        {"watched address is only the point-to-point peer",
         notice(RTM_DELADDR, AF_INET, {{IFA_ADDRESS, ip(watched)}, {IFA_LOCAL, ip(other)}}), false},
        {"IPv6 family", notice(RTM_DELADDR, AF_INET6, {{IFA_ADDRESS, ip(watched)}}), false},
        {"removal second in the datagram", notice(RTM_NEWADDR, AF_INET, {{IFA_LOCAL, ip(other)}}) + removal,
         true},
        {"cut short", Bytes(removal.begin(), removal.end() - 4), false},
        {"header only", Bytes(removal.begin(), removal.begin() + NLMSG_HDRLEN), false},
        {"empty", {}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(announcesRemoval(c.datagram, asio::ip::address_v4(watched)), c.expected) << c.label;
}

TEST(AnnouncesRemoval, LengthFieldsBeyondTheDatagramAreNotFollowed) {
    Bytes removal = notice(RTM_DELADDR, AF_INET, {{IFA_LOCAL, ip(watched)}});
    nlmsghdr header;
    std::memcpy(&header, removal.data(), sizeof header);
    // The message is 32 bytes long, so its header now claims 96. Following that length would read
    // beyond the vector.
    header.nlmsg_len += 64;
    std::memcpy(removal.data(), &header, sizeof header);
    EXPECT_FALSE(announcesRemoval(removal, asio::ip::address_v4(watched)));

    Bytes attributeTooLong = notice(RTM_DELADDR, AF_INET, {{IFA_LOCAL, ip(watched)}});
    rtattr attribute;
    // The attribute starts at 16 + 8 = 24. Its length grows from 8 to 72 with only 8 bytes left,
    // while the message header stays correct, so the attribute's own bound is what gets tested.
    std::size_t at = NLMSG_LENGTH(sizeof(ifaddrmsg));
    std::memcpy(&attribute, attributeTooLong.data() + at, sizeof attribute);
    attribute.rta_len += 64;
    std::memcpy(attributeTooLong.data() + at, &attribute, sizeof attribute);
    EXPECT_FALSE(announcesRemoval(attributeTooLong, asio::ip::address_v4(watched)));
}

// One notification about an interface, its flags as given.
Bytes linkNotice(unsigned short type, unsigned flags) {
    // A link message carries ifinfomsg where an address message has ifaddrmsg. No attributes
    // follow, so type and flags are all there is to judge by.
    ifinfomsg info{};
    info.ifi_family = AF_UNSPEC;
    info.ifi_index = 3;
    info.ifi_flags = flags;
    nlmsghdr header{};
    header.nlmsg_type = type;
    header.nlmsg_len = NLMSG_LENGTH(sizeof info);
    Bytes message(NLMSG_ALIGN(header.nlmsg_len));
    std::memcpy(message.data(), &header, sizeof header);
    std::memcpy(message.data() + NLMSG_HDRLEN, &info, sizeof info);
    return message;
}

TEST(AnnouncesArrival, RecognisesANewIPv4AddressOrAnInterfaceComingUp) {
    const Bytes added = notice(RTM_NEWADDR, AF_INET, {{IFA_ADDRESS, ip(other)}, {IFA_LOCAL, ip(other)}});
    struct Case {
        const char* label;
        Bytes datagram;
        bool expected;
    };
    // RTM_NEWLINK also reports changes to an existing interface, so it counts only with IFF_UP
    // set. The "gone" case keeps IFF_UP, which leaves the message type to decide. The cut leaves
    // 18 bytes, two of them from ifaddrmsg.
    const std::vector<Case> cases = {
        {"an address added", added, true},
        {"an address removed", notice(RTM_DELADDR, AF_INET, {{IFA_LOCAL, ip(other)}}), false},
        {"an IPv6 address added", notice(RTM_NEWADDR, AF_INET6, {{IFA_ADDRESS, ip(other)}}), false},
        {"an interface up", linkNotice(RTM_NEWLINK, IFF_UP | IFF_BROADCAST), true},
        {"an interface down", linkNotice(RTM_NEWLINK, IFF_BROADCAST), false},
        {"an interface gone", linkNotice(RTM_DELLINK, IFF_UP), false},
        {"an addition after a removal", notice(RTM_DELADDR, AF_INET, {{IFA_LOCAL, ip(watched)}}) + added,
         true},
        {"cut short", Bytes(added.begin(), added.begin() + NLMSG_HDRLEN + 2), false},
        {"empty", {}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(announcesArrival(c.datagram), c.expected) << c.label;
}

TEST(AddressGoneError, NamesTheAddress) {
    auto error = addressGoneError(asio::ip::make_address_v4("192.168.1.23"));
    EXPECT_TRUE(error);
    // Error categories are told apart by object identity, hence the comparison of addresses.
    EXPECT_EQ(&error.category(), &addressCategory());
    EXPECT_NE(error.message().find("192.168.1.23"), std::string::npos) << error.message();
    // A second address shows that the text follows the argument.
    EXPECT_NE(addressGoneError(asio::ip::make_address_v4("10.0.0.1")).message().find("10.0.0.1"),
              std::string::npos);
}

} // namespace
} // namespace quindle
