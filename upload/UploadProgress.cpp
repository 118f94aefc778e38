/*
 * Turns successive byte counts into a rate for each upload, keeping about a second of samples
 * between calls.
 */
#include "upload/UploadProgress.h"

namespace quindle {

void UploadRates::update(std::vector<UploadProgress>& uploads, Clock::time_point now) {
    constexpr auto window = std::chrono::seconds(1);
    std::map<std::string, std::deque<Point>> kept;
    for (auto& upload : uploads) {
        // A paused upload gets no entry in kept, so its samples are dropped and the waiting time
        // does not lower the rate after it resumes.
        if (upload.paused) {
            upload.bytesPerSecond = 0;
            continue;
        }
        auto& points = kept[upload.id];
        if (auto found = history_.find(upload.id); found != history_.end()) points = std::move(found->second);
        points.push_back({now, upload.written});
        // A sample exactly one second old stays. When calls come further apart than that, only the
        // newest is left and the rate is 0.
        while (points.size() > 1 && now - points.front().time > window)
            points.pop_front();
        const auto span = std::chrono::duration_cast<std::chrono::milliseconds>(now - points.front().time);
        // 600000 bytes gained over 400 ms give 600000 * 1000 / 400 = 1500000 per second. A first
        // sample spans 0 ms, which the test keeps out of the division.
        upload.bytesPerSecond =
            span.count() > 0 ? (upload.written - points.front().written) * 1000 / span.count() : 0;
    }
    // Also discards the deques emptied by the moves above.
    history_ = std::move(kept);
}

} // namespace quindle
