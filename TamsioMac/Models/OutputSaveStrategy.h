/*
 * Declares where finished outputs go, the label for each choice, and its raw names, given in the
 * same order as the cases.
 */
#pragma once

#include "VideoCore/Models/RawValueEnum.h"

#include <QString>

namespace TamsioMac {

// Where finished outputs go.
enum class OutputSaveStrategy { besideSource, stagingOnly };

QString label(OutputSaveStrategy value);

} // namespace TamsioMac

template <>
struct VideoCore::RawValues<TamsioMac::OutputSaveStrategy> {
    static constexpr std::array<std::string_view, 2> names{"besideSource", "stagingOnly"};
};
