#pragma once

#include <cstdint>

namespace quindle {

// Tells the events of a model's current server from the late ones of a server it replaced or
// stopped: each server gets a number no other had, and only the current number counts. Used on one
// thread only.
class ServerGeneration {
public:
    using Number = std::uint64_t;

    // A number for a server about to start; its events count once it is made current.
    Number issue() { return ++issued_; }
    void makeCurrent(Number number) { current_ = number; }
    // No server serves: no number counts.
    void clear() { current_ = 0; }
    bool isCurrent(Number number) const { return number != 0 && number == current_; }

private:
    Number issued_ = 0;
    Number current_ = 0;
};

} // namespace quindle
