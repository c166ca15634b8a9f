#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace VideoCore {

// Locale-independent number texts: a full stop as decimal separator whatever the process locale.

// Like "%.{places}f": fixed notation, rounded to nearest.
std::string formatFixed(double value, int places);

// The shortest text that reads back as the same double ("5" for 5.0, "0.1" for 0.1).
std::string formatShortest(double value);

// Halves away from zero, as std::round does: round(x * 10^places) / 10^places.
double roundToPlaces(double value, int places);

// Converts to a signed 64-bit integer by truncation, or nullopt when the value is not a number or
// lies outside the integer range (a plain cast would be undefined behaviour).
std::optional<std::int64_t> checkedInt64(double value);

// Like checkedInt64, but clamps to the range and maps NaN to `nanValue`.
std::int64_t saturatingInt64(double value, std::int64_t nanValue = 0);

} // namespace VideoCore
