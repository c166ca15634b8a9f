#include "VideoCore/Support/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace VideoCore {

std::string formatFixed(double value, int places) {
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, places);
    return std::string(buffer, result.ptr);
}

std::string formatShortest(double value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

double roundToPlaces(double value, int places) {
    double scale = std::pow(10.0, places);
    return std::round(value * scale) / scale;
}

std::optional<std::int64_t> checkedInt64(double value) {
    // 2^63 is exactly representable, so the range is [-2^63, 2^63): the double next below -2^63 is
    // 2048 lower, and no value between them would truncate into the range. The comparisons also
    // turn NaN away. The conversion itself truncates.
    constexpr double limit = 9223372036854775808.0;
    if (!(value >= -limit && value < limit)) return std::nullopt;
    return static_cast<std::int64_t>(value);
}

std::int64_t saturatingInt64(double value, std::int64_t nanValue) {
    if (std::isnan(value)) return nanValue;
    if (auto exact = checkedInt64(value)) return *exact;
    return value < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
}

} // namespace VideoCore
