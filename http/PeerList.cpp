#include "http/PeerList.h"

#include <algorithm>

namespace quindle {

bool PeerList::note(const std::string& address) {
    if (address.empty() || std::find(addresses_.begin(), addresses_.end(), address) != addresses_.end())
        return false;
    addresses_.push_back(address);
    return true;
}

std::string connectedLine(const std::vector<std::string>& addresses) {
    constexpr std::size_t shown = 3;
    if (addresses.empty()) return {};
    std::string line = "已连接：";
    for (std::size_t i = 0; i < addresses.size() && i < shown; ++i) {
        if (i > 0) line += "、";
        line += addresses[i];
    }
    if (addresses.size() > shown) line += " 等 " + std::to_string(addresses.size()) + " 台";
    return line;
}

} // namespace quindle
