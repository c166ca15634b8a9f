#pragma once

namespace VideoCore {

// A stretch of a source's timeline, in seconds.
struct TimeRange {
    double startSeconds = 0;
    double durationSeconds = 0;

    double endSeconds() const noexcept { return startSeconds + durationSeconds; }

    friend bool operator==(const TimeRange&, const TimeRange&) = default;
};

} // namespace VideoCore
