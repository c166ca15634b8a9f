#pragma once

#include <string>
#include <string_view>

namespace VideoCore {

// The UTF-8 text without the white space and line breaks at both ends: the Unicode space
// separators, U+0009 to U+000D, U+0085 and the line and paragraph separators.
std::string_view trimmingWhitespaceAndNewlines(std::string_view text) noexcept;

// The text with A-Z lowered; other bytes unchanged. The names and words that metadata rules look
// for are ASCII.
std::string asciiLowercased(std::string_view text);

} // namespace VideoCore
