/*
 * Keeps addresses in arrival order and drops repeats by a linear search on the exact text.
 */
#include "http/PeerList.h"

#include <algorithm>

namespace quindle {

bool PeerList::note(const std::string& address) {
    if (address.empty() || std::find(addresses_.begin(), addresses_.end(), address) != addresses_.end())
        return false;
    addresses_.push_back(address);
    return true;
}

} // namespace quindle
