#pragma once

#include "net/LocalAddress.h"

#include <QStringList>

#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace quindle {

// A --port value: a decimal number from 0 to 65535, nothing else.
std::optional<std::uint16_t> parsePort(const char* text);

// The line that explains a failed start with a fixed port, or nothing when the port was
// the system's choice or the failure has another cause.
std::optional<QString> portProblem(std::uint16_t port, const std::error_code& error);

// One line per usable address other than the one in use, as the option that serves there:
// "  --bind 10.0.0.5  # wlp2s0".
QStringList otherAddressLines(const std::vector<LocalAddress>& candidates, const std::string& inUse);

} // namespace quindle
