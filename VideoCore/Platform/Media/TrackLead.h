#pragma once

namespace VideoCore {

// How far one track of a file being written may run ahead of the slowest unfinished track before
// it takes no more samples. The pass feeds every track from one queue, so the tracks stay in step
// and the muxer never holds more than about a second of any of them.
inline constexpr double maxTrackLeadSeconds = 1.0;

// A track whose last sample is at `trackSeconds` runs too far ahead of the slowest unfinished
// track, whose last sample is at `slowestSeconds`.
constexpr bool isTooFarAhead(double trackSeconds, double slowestSeconds) noexcept {
    return trackSeconds > slowestSeconds + maxTrackLeadSeconds;
}

} // namespace VideoCore
