#include "app/cli/CommandOptions.h"

#include "texts/Texts.h"

#include <asio/error.hpp>

#include <cerrno>
#include <charconv>
#include <cstring>

namespace quindle {

std::optional<std::uint16_t> parsePort(const char* text) {
    const char* end = text + std::strlen(text);
    std::uint16_t port = 0;
    auto [stop, error] = std::from_chars(text, end, port);
    if (text == end || error != std::errc{} || stop != end) return std::nullopt;
    return port;
}

std::optional<QString> portProblem(std::uint16_t port, const std::error_code& error) {
    // Asio reports socket errors in a category of its own.
    const bool inUse = error == std::errc::address_in_use || error == asio::error::address_in_use;
    if (port == 0 || !inUse) return std::nullopt;
    return texts::portInUse(port);
}

QStringList otherAddressLines(const std::vector<LocalAddress>& candidates, const std::string& inUse) {
    QStringList lines;
    for (const auto& candidate : candidates) {
        if (candidate.address == inUse) continue;
        lines.append(QStringLiteral("  --bind %1  # %2")
                         .arg(QString::fromStdString(candidate.address),
                              QString::fromStdString(candidate.interfaceName)));
    }
    return lines;
}

} // namespace quindle
