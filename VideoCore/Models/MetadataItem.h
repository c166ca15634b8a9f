#pragma once

#include "VideoCore/Models/Date.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace VideoCore {

// One metadata item of a video file, as the reader hands it out and the writers take it: how the
// item is addressed (common key, identifier, key space and key, data type) and its value.
//
// The value may be absent (the item has no value) or impossible to load (`valueLoadFails`), and the
// rules that decide what a new file keeps treat those two states apart from a present value. Items
// are plain values: copying one never shares or changes another.
struct MetadataItem {
    // A key is a text ("com.apple.quicktime.make", "\u00A9xyz"), a number (a four-character code
    // that is not text), or absent.
    using Key = std::variant<std::monostate, std::string, std::uint32_t>;
    // A loaded value: UTF-8 text, or a point in time.
    using Value = std::variant<std::string, Date>;

    std::optional<std::string> commonKey;
    std::optional<std::string> identifier;
    std::optional<std::string> keySpace;
    Key key;
    std::optional<std::string> dataType;
    std::optional<Value> value;
    // Every load of this item's value (value, stringValue, dateValue) fails.
    bool valueLoadFails = false;

    // The key when it is a text, else nullptr.
    const std::string* keyText() const noexcept { return std::get_if<std::string>(&key); }

    // The value as text: the text itself, or a date in the internet date-time form in UTC.
    // Absent without a value or when the load fails.
    std::optional<std::string> stringValue() const;
    // The value when it is a date. Absent for a text value, without a value or when the load fails.
    std::optional<Date> dateValue() const;

    friend bool operator==(const MetadataItem&, const MetadataItem&) = default;
};

} // namespace VideoCore
