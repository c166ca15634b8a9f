/*
 * Implements MetadataItem's two value accessors. Both first give nothing when the load fails or no
 * value is present, then read the variant.
 */
#include "VideoCore/Models/MetadataItem.h"

#include "VideoCore/Models/InternetDateTime.h"

namespace VideoCore {

std::optional<std::string> MetadataItem::stringValue() const {
    if (valueLoadFails || !value) return std::nullopt;
    if (const auto* text = std::get_if<std::string>(&*value)) return *text;
    // A value that is not text is a Date, so std::get cannot throw here.
    return formatInternetDateTime(std::get<Date>(*value));
}

std::optional<Date> MetadataItem::dateValue() const {
    if (valueLoadFails || !value) return std::nullopt;
    if (const auto* date = std::get_if<Date>(&*value)) return *date;
    return std::nullopt;
}

} // namespace VideoCore
