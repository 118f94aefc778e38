/*
 * Clearing tells whether the list changed; the text is built anew at each call.
 */
#include "bridge/ConnectedPeers.h"

#include "texts/Texts.h"

namespace quindle {

bool ConnectedPeers::clear() {
    if (addresses_.isEmpty()) return false;
    addresses_.clear();
    return true;
}

QString ConnectedPeers::text() const {
    return texts::connectedLine(addresses_);
}

} // namespace quindle
