#pragma once

#include <functional>

namespace VideoCore {

// A place on the earth in degrees: north and east positive.
struct GeoCoordinate {
    double latitude = 0;
    double longitude = 0;

    friend bool operator==(const GeoCoordinate&, const GeoCoordinate&) = default;
};

} // namespace VideoCore

template <>
struct std::hash<VideoCore::GeoCoordinate> {
    std::size_t operator()(const VideoCore::GeoCoordinate& c) const noexcept {
        std::size_t a = std::hash<double>()(c.latitude == 0 ? 0.0 : c.latitude);
        std::size_t b = std::hash<double>()(c.longitude == 0 ? 0.0 : c.longitude);
        return a ^ (b + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
    }
};
