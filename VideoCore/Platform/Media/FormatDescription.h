#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace VideoCore {

// What a track's samples are: the codec as a four-character media subtype and the few format
// extensions the engine reads.
struct FormatDescription {
    // Transfer-function names as format descriptions spell them.
    static constexpr std::string_view transferFunctionPQ = "SMPTE_ST_2084_PQ";
    static constexpr std::string_view transferFunctionHLG = "ITU_R_2100_HLG";
    static constexpr std::string_view transferFunctionBT709 = "ITU_R_709_2";

    // Four characters, the first in the most significant byte ('avc1' is 0x61766331).
    std::uint32_t mediaSubType = 0;
    // Video: the transfer function, absent when the stream does not state one. Other values than
    // the three names above are the library's own names ("bt470m", "linear", ...).
    std::optional<std::string> transferFunction;
    // Audio: channels per frame from the stream's basic description; absent when it has none.
    std::optional<std::int64_t> channelsPerFrame;

    friend bool operator==(const FormatDescription&, const FormatDescription&) = default;
};

// The four-character code of a text of four bytes ('avc1' -> 0x61766331).
constexpr std::uint32_t fourCharCode(std::string_view code) noexcept {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = (value << 8) | (i < code.size() ? static_cast<unsigned char>(code[i]) : 0u);
    return value;
}

} // namespace VideoCore
