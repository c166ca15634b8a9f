/*
 * These builders make MetadataItem values shaped like those the reader produces, so rule tables
 * can state just a key and a text. quickTime and userData fill in the identifier, key space, key,
 * optional common key and a UTF-8 data type. common builds an item in the common key space with
 * any value. The named helpers wrap these with fixed keys and default texts, and unloadable and
 * withoutValue change a copy. PrintTo lets GoogleTest show items readably in failure messages.
 */
#pragma once

#include "VideoCore/Models/MetadataIdentifiers.h"
#include "VideoCore/Models/MetadataItem.h"

#include <chrono>
#include <ostream>
#include <string>
#include <string_view>

// Items as the reader hands them out, for the rule tables.
namespace MetadataItems {

// A UTC time of day on a calendar date.
inline VideoCore::Date utc(int y, unsigned m, unsigned d, int hh, int mm, int ss) {
    using namespace std::chrono;
    // The clock time is added as durations to midnight of that day; sys_days counts days from the
    // UTC epoch, so the result is a UTC instant.
    return sys_days(year(y) / month(m) / day(d)) + hours(hh) + minutes(mm) + seconds(ss);
}

inline VideoCore::MetadataItem quickTime(std::string_view key, std::string_view commonKey, std::string value) {
    VideoCore::MetadataItem item;
    item.identifier = "mdta/" + std::string(key);
    item.keySpace = "mdta";
    item.key = std::string(key);
    // An empty commonKey means the item has none, so the optional stays unset rather than holding
    // an empty string.
    if (!commonKey.empty()) item.commonKey = std::string(commonKey);
    item.dataType = std::string(VideoCore::MetadataDataType::utf8);
    item.value = std::move(value);
    return item;
}

inline VideoCore::MetadataItem userData(std::string_view identifier, std::string_view atom, std::string_view commonKey,
                                        std::string value) {
    VideoCore::MetadataItem item;
    item.identifier = std::string(identifier);
    item.keySpace = "udta";
    item.key = std::string(atom);
    if (!commonKey.empty()) item.commonKey = std::string(commonKey);
    item.dataType = std::string(VideoCore::MetadataDataType::utf8);
    item.value = std::move(value);
    return item;
}

// No identifier or data type is set, so these items carry only the key space, the key (also used
// as the common key) and the value.
inline VideoCore::MetadataItem common(std::string_view commonKey, VideoCore::MetadataItem::Value value) {
    VideoCore::MetadataItem item;
    item.keySpace = "comn";
    item.key = std::string(commonKey);
    item.commonKey = std::string(commonKey);
    item.value = std::move(value);
    return item;
}

inline VideoCore::MetadataItem location(std::string text = "+37.3318-122.0312/") {
    return quickTime("com.apple.quicktime.location.ISO6709", "location", std::move(text));
}
inline VideoCore::MetadataItem make(std::string text = "Vendor") {
    return quickTime("com.apple.quicktime.make", "make", std::move(text));
}
inline VideoCore::MetadataItem model(std::string text = "Cam 7") {
    return quickTime("com.apple.quicktime.model", "model", std::move(text));
}
inline VideoCore::MetadataItem creationDate(std::string text = "2024-03-01T10:20:30+0100") {
    return quickTime("com.apple.quicktime.creationdate", "creationDate", std::move(text));
}
inline VideoCore::MetadataItem artist(std::string text = "Someone") {
    return userData("udta/%A9ART", "\u00A9ART", "artist", std::move(text));
}
inline VideoCore::MetadataItem userDataLocation(std::string text = "+37.3318-122.0312/") {
    return userData("udta/%A9xyz", "\u00A9xyz", "location", std::move(text));
}

// The value stays in place, so only the flag sets this item apart from a readable one.
inline VideoCore::MetadataItem unloadable(VideoCore::MetadataItem item) {
    item.valueLoadFails = true;
    return item;
}

// Key and common key are kept, so the item still matches by key but has no value to give.
inline VideoCore::MetadataItem withoutValue(VideoCore::MetadataItem item) {
    item.value.reset();
    return item;
}

} // namespace MetadataItems

namespace VideoCore {
// Readable failure messages for item comparisons.
inline void PrintTo(const MetadataItem& item, std::ostream* out) {
    *out << "{id=" << item.identifier.value_or("-") << " space=" << item.keySpace.value_or("-")
         << " key=" << (item.keyText() ? *item.keyText() : std::string("-"))
         << " common=" << item.commonKey.value_or("-") << " type=" << item.dataType.value_or("-")
         << " value=" << item.stringValue().value_or("-") << (item.valueLoadFails ? " (fails)" : "") << "}";
}
} // namespace VideoCore
