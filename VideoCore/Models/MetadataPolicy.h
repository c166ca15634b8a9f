#pragma once

#include "VideoCore/Models/RawValueEnum.h"

namespace VideoCore {

// How much of the source's metadata an output keeps.
enum class MetadataPolicy { preserveTimeline, stripLocationOnly, stripAllPrivacy };

template <>
struct RawValues<MetadataPolicy> {
    static constexpr std::array<std::string_view, 3> names{"preserveTimeline", "stripLocationOnly",
                                                           "stripAllPrivacy"};
};

} // namespace VideoCore
