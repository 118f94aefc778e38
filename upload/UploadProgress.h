#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace quindle {

// One upload whose body is arriving, as last sampled on the work queue.
struct UploadProgress {
    std::string id;
    std::string peer;
    std::string name;
    std::int64_t written = 0;
    std::int64_t size = 0;
    std::int64_t bytesPerSecond = 0;
    // No connection brings its bytes now; it waits for the phone to come back.
    bool paused = false;
    bool operator==(const UploadProgress&) const = default;
};

// Rates of the uploads in flight over about the last second, from samples taken now and then.
class UploadRates {
public:
    using Clock = std::chrono::steady_clock;

    // Sets each upload's bytesPerSecond; uploads missing from this sample are forgotten.
    void update(std::vector<UploadProgress>& uploads, Clock::time_point now);
    void clear() { history_.clear(); }

private:
    struct Point {
        Clock::time_point time;
        std::int64_t written;
    };
    std::map<std::string, std::deque<Point>> history_;
};

} // namespace quindle
