#pragma once

#include "VideoCore/Models/RawValueEnum.h"

namespace TamsioMac {

// The two watched folders: the screenshot folder and one folder of the user's choice.
enum class WatchSlot { screenCaptures, customFolder };

} // namespace TamsioMac

template <>
struct VideoCore::RawValues<TamsioMac::WatchSlot> {
    static constexpr std::array<std::string_view, 2> names{"screenCaptures", "customFolder"};
};
