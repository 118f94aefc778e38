#pragma once

#include <string_view>

namespace quindle {

// What the server answers when a check fails: a status and its fixed message.
struct Refusal {
    int status;
    std::string_view message;
    bool operator==(const Refusal&) const = default;
};

} // namespace quindle
