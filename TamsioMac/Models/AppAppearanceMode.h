#pragma once

#include "VideoCore/Models/RawValueEnum.h"

#include <QString>

namespace TamsioMac {

// The colour scheme every window uses; `system` follows the desktop's.
enum class AppAppearanceMode { system, light, dark };

QString label(AppAppearanceMode value);

} // namespace TamsioMac

template <>
struct VideoCore::RawValues<TamsioMac::AppAppearanceMode> {
    static constexpr std::array<std::string_view, 3> names{"system", "light", "dark"};
};
