#pragma once

#include "VideoCore/Models/RawValueEnum.h"

#include <QString>

namespace TamsioMac {

// The target size of the target-size mode.
enum class MacTargetMBQuickPick { githubDiscord10, email25, slack50, custom };

QString label(MacTargetMBQuickPick value);

} // namespace TamsioMac

template <>
struct VideoCore::RawValues<TamsioMac::MacTargetMBQuickPick> {
    static constexpr std::array<std::string_view, 4> names{"githubDiscord10", "email25", "slack50", "custom"};
};
