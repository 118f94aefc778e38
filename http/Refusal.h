#pragma once

#include <string_view>

namespace quindle {

// What the server answers when a check fails: a status and its fixed message (a text marked for
// translation), with what its %1 stands for if it has one.
struct Refusal {
    int status;
    std::string_view message;
    std::string_view argument = {};
    bool operator==(const Refusal&) const = default;
};

} // namespace quindle
