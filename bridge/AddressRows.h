#pragma once

#include "net/LocalAddress.h"

#include <QVariantList>

#include <vector>

namespace quindle {

// The computer's usable addresses as the window's address menu lists them, in the order given:
// {address, interfaceName, label}, the label as "10.0.0.5 · wlp2s0".
QVariantList addressRows(const std::vector<LocalAddress>& addresses);

} // namespace quindle
