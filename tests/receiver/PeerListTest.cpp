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

TEST(PeerList, LineShowsAtMostThreeThenTheCount) {
    struct Case {
        std::vector<std::string> addresses;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {{}, ""},
        {{"10.0.0.2"}, "已连接：10.0.0.2"},
        {{"10.0.0.2", "10.0.0.3", "10.0.0.4"}, "已连接：10.0.0.2、10.0.0.3、10.0.0.4"},
        {{"10.0.0.2", "10.0.0.3", "10.0.0.4", "10.0.0.5", "10.0.0.6"},
         "已连接：10.0.0.2、10.0.0.3、10.0.0.4 等 5 台"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(connectedLine(c.addresses), c.expected) << c.addresses.size();
}

} // namespace
} // namespace quindle
