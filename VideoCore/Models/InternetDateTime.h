#pragma once

#include "VideoCore/Models/Date.h"

#include <optional>
#include <string>
#include <string_view>

namespace VideoCore {

// The internet date-time texts in which files carry creation dates. Parsing is exact: the whole text
// must have the form, every field its fixed number of digits and a valid calendar value.

// "2024-03-01T10:20:30Z": UTC, whole seconds (a fraction is dropped, rounding toward the past).
std::string formatInternetDateTime(Date date);

// "2024-03-01T10:20:30.250Z" / "2024-03-01T10:20:30+01:00". With `fractionalSeconds` the text must
// carry a fraction after the seconds ("." and one or more digits), without it it must not. The zone
// is "Z" or a signed offset with a colon.
std::optional<Date> parseInternetDateTime(std::string_view text, bool fractionalSeconds);

// "2024-03-01T10:20:30+0100": whole seconds and a signed four-digit offset without a colon.
std::optional<Date> parseNumericOffsetDateTime(std::string_view text);

} // namespace VideoCore
