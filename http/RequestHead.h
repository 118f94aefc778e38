#pragma once

#include "http/Refusal.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace quindle {

// A request head that passed every check up to and including the token.
struct RequestHead {
    std::string method;
    std::string target;               // exactly as sent
    std::string path;                 // percent-encoded, exactly as sent
    std::optional<std::string> query; // raw, present when the target has a '?'
    // Lower-cased field name and trimmed value; at most one entry per name.
    std::vector<std::pair<std::string, std::string>> headers;

    const std::string* header(std::string_view lowerName) const {
        for (const auto& [name, value] : headers)
            if (name == lowerName) return &value;
        return nullptr;
    }
};

// Judges a head (without its terminator) in the fixed order: encoding, request
// line, header syntax, host and origin, transfer codings, target and token.
// Shared by every server that hands out a tokened address.
std::variant<Refusal, RequestHead> validateHead(std::string_view head, std::string_view authority,
                                                std::string_view prefix);

} // namespace quindle
