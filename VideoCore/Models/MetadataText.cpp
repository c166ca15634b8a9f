/*
 * Trims Unicode white space from both ends of UTF-8 text and lowers ASCII letters, working on
 * bytes throughout.
 */
#include "VideoCore/Models/MetadataText.h"

#include <array>

namespace VideoCore {

namespace {

constexpr std::array<std::string_view, 19> multiByteSpaces{
    "\u0085", "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003",
    "\u2004", "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200A",
    "\u2028", "\u2029", "\u202F", "\u205F", "\u3000"};

// The byte length of the white space that `text` starts with (fromEnd: ends with), or 0.
std::size_t spaceLength(std::string_view text, bool fromEnd) noexcept {
    if (text.empty()) return 0;
    unsigned char edge = static_cast<unsigned char>(fromEnd ? text.back() : text.front());
    // Single-byte white space: the space character and the control range from tab through carriage
    // return.
    if (edge == ' ' || (edge >= '\t' && edge <= '\r')) return 1;
    // Any other ASCII byte cannot be part of a multi-byte UTF-8 sequence, so the table search is
    // skipped.
    if (edge < 0x80) return 0;
    for (std::string_view space : multiByteSpaces) {
        if (fromEnd ? text.ends_with(space) : text.starts_with(space)) return space.size();
    }
    return 0;
}

} // namespace

std::string_view trimmingWhitespaceAndNewlines(std::string_view text) noexcept {
    while (std::size_t n = spaceLength(text, false)) text.remove_prefix(n);
    while (std::size_t n = spaceLength(text, true)) text.remove_suffix(n);
    return text;
}

std::string asciiLowercased(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lowered;
}

} // namespace VideoCore
