#pragma once

#include "VideoCore/Models/RawValueEnum.h"

#include <QString>

namespace TamsioMac {

// The app's main compression mode, chosen in the toolbar and the popover.
enum class UniversalVeskMode { smartVesk, targetMB, highQualityArchive };

QString shortTitle(UniversalVeskMode value);
QString subtitle(UniversalVeskMode value);

} // namespace TamsioMac

template <>
struct VideoCore::RawValues<TamsioMac::UniversalVeskMode> {
    static constexpr std::array<std::string_view, 3> names{"smartVesk", "targetMB", "highQualityArchive"};
};
