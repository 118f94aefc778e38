#pragma once

#include <string>
#include <vector>

namespace quindle {

// The distinct addresses of the phones that opened the page in one session, first seen first.
class PeerList {
public:
    // True when the address is new to this session; empty addresses are never noted.
    bool note(const std::string& address);
    void clear() { addresses_.clear(); }
    const std::vector<std::string>& addresses() const { return addresses_; }

private:
    std::vector<std::string> addresses_;
};

} // namespace quindle
