#pragma once

#include "VideoCore/Models/RawValueEnum.h"

#include <QString>

namespace TamsioMac {

// The four zones of the floating drop shelf, kept on an item as the preset it was dropped with.
enum class DropPresetZone { fit10MB, movToMP4, smartShrink, downscale50 };

QString subtitle(DropPresetZone value);

} // namespace TamsioMac

template <>
struct VideoCore::RawValues<TamsioMac::DropPresetZone> {
    static constexpr std::array<std::string_view, 4> names{"fit10MB", "movToMP4", "smartShrink", "downscale50"};
};
