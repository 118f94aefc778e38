/*
 * Checks that a peer list refuses empty and repeated addresses, keeps the order of arrival, and
 * takes a known address again after being cleared.
 */
#include "http/PeerList.h"

#include <gtest/gtest.h>

namespace quindle {
namespace {

TEST(PeerList, NotesEachAddressOnceInOrder) {
    PeerList peers;
    EXPECT_TRUE(peers.note("192.168.1.20"));
    EXPECT_FALSE(peers.note("192.168.1.20"));
    EXPECT_FALSE(peers.note(""));
    EXPECT_TRUE(peers.note("192.168.1.9"));
    EXPECT_EQ(peers.addresses(), (std::vector<std::string>{"192.168.1.20", "192.168.1.9"}));
    peers.clear();
    EXPECT_TRUE(peers.note("192.168.1.20"));
}

} // namespace
} // namespace quindle
