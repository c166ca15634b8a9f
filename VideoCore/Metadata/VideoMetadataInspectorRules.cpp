// The metadata rules of VideoMetadataInspector: which items a new file keeps and how they are
// addressed in each container.
#include "VideoCore/Metadata/VideoMetadataInspector.h"

#include "VideoCore/Models/InternetDateTime.h"
#include "VideoCore/Models/MetadataIdentifiers.h"
#include "VideoCore/Models/MetadataText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace VideoCore {

namespace {

// An absent text never matches, and the comparison is exact and case-sensitive.
bool isOneOf(const std::optional<std::string>& text, std::initializer_list<std::string_view> names) {
    return text && std::find(names.begin(), names.end(), std::string_view(*text)) != names.end();
}

// Only `text` is lower-cased, so the words must be given in lower case. Matching is by substring:
// "MyGPSData" matches "gps".
bool containsAny(std::string_view text, std::initializer_list<std::string_view> words) {
    std::string lowered = asciiLowercased(text);
    return std::any_of(words.begin(), words.end(),
                       [&](std::string_view word) { return lowered.find(word) != std::string::npos; });
}

// Items that may be copied into a new file: by common key or by identifier.
bool isCopyable(const MetadataItem& item) {
    using namespace MetadataCommonKey;
    namespace Id = MetadataIdentifier;
    // This is the allowlist: an item qualifies by its common key or by its identifier, and either
    // one is enough.
    return isOneOf(item.commonKey, {creationDate, location, make, model, title, description}) ||
           isOneOf(item.identifier,
                   {Id::quickTimeMetadataCreationDate, Id::quickTimeMetadataLocationISO6709, Id::quickTimeMetadataMake,
                    Id::quickTimeMetadataModel, Id::quickTimeUserDataCreationDate,
                    Id::quickTimeUserDataLocationISO6709});
}

// The item has no identifier, and its key and common key are the same text, which is how items are
// addressed by common key.
MetadataItem commonKeyItem(std::string_view commonKey, MetadataItem::Value value) {
    MetadataItem item;
    item.keySpace = std::string(MetadataKeySpace::common);
    item.key = std::string(commonKey);
    item.commonKey = std::string(commonKey);
    item.value = std::move(value);
    return item;
}

MetadataItem quickTimeMetadataItem(std::string_view identifier, std::string_view commonKey,
                                   MetadataItem::Value value) {
    MetadataItem item;
    item.identifier = std::string(identifier);
    item.keySpace = std::string(MetadataKeySpace::quickTimeMetadata);
    // The key is the part after the first '/': "a/b" gives "b". Without a '/', find returns npos,
    // npos + 1 wraps to 0, and the key is the whole identifier.
    item.key = std::string(identifier.substr(identifier.find('/') + 1));
    item.commonKey = std::string(commonKey);
    item.value = std::move(value);
    return item;
}

// "%+0{width}.4f" without the process locale: sign always, zeros between sign and digits.
std::string signedFixed(double value, std::size_t width) {
    // Fixed notation with four decimals for the largest finite double needs about 315 characters
    // (309 digits, sign, point and four decimals), so this buffer holds any value.
    char buffer[400];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 4).ptr;
    std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    char sign = '+';
    // The sign is taken off before padding so that the zeros sit between the sign and the digits.
    // With -5.5 and a width of 8, the text is "5.5000" and one zero is added, giving "-05.5000".
    if (text.front() == '-') {
        sign = '-';
        text.remove_prefix(1);
    }
    std::size_t padding = width > text.size() + 1 ? width - text.size() - 1 : 0;
    // Infinity and NaN are padded with spaces in front of the sign instead of zeros: infinity with
    // a width of 8 gives four spaces and then "+inf".
    if (!std::isfinite(value)) return std::string(padding, ' ') + sign + std::string(text);
    return sign + std::string(padding, '0') + std::string(text);
}

// A signed decimal number: [+-] digits [. digits]. Advances `position` past it.
bool scanSignedDecimal(std::string_view text, std::size_t& position) {
    // A sign and at least one digit are required. For "+48.8584+002.2945", a scan from 0 ends at
    // 8, and a second scan from there ends at 17.
    std::size_t p = position;
    if (p >= text.size() || (text[p] != '+' && text[p] != '-')) return false;
    auto digitsFrom = [&](std::size_t from) {
        std::size_t to = from;
        while (to < text.size() && text[to] >= '0' && text[to] <= '9') ++to;
        return to;
    };
    std::size_t afterDigits = digitsFrom(p + 1);
    // A sign with no digits after it fails and leaves `position` unchanged.
    if (afterDigits == p + 1) return false;
    p = afterDigits;
    if (p < text.size() && text[p] == '.') {
        std::size_t afterFraction = digitsFrom(p + 1);
        // A '.' with no digits after it is not consumed. In "+12.", the scan stops before the '.',
        // so a following scan meets the '.' and fails, because it needs a sign.
        if (afterFraction > p + 1) p = afterFraction;
    }
    position = p;
    return true;
}

// The first character is taken to be the sign, which scanSignedDecimal guarantees for the texts it
// passes here. The remaining digits must all parse, and a value out of range gives nothing.
std::optional<double> decimalValue(std::string_view signedText) {
    bool negative = signedText.front() == '-';
    std::string_view digits = signedText.substr(1);
    double value = 0;
    auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::fixed);
    if (result.ec != std::errc() || result.ptr != digits.data() + digits.size()) return std::nullopt;
    return negative ? -value : value;
}

} // namespace

// An item counts as location by its common key, by a known identifier, or by a case-insensitive
// substring of its identifier or its key text. "xyz" is checked only in the key text.
bool VideoMetadataInspector::isLocationMetadata(const MetadataItem& item) {
    namespace Id = MetadataIdentifier;
    if (item.commonKey == MetadataCommonKey::location) return true;
    if (isOneOf(item.identifier, {Id::quickTimeMetadataLocationISO6709, Id::quickTimeUserDataLocationISO6709,
                                  Id::commonLocation}))
        return true;
    if (item.identifier && containsAny(*item.identifier, {"location", "gps", "iso6709"})) return true;
    if (const auto* key = item.keyText()) return containsAny(*key, {"location", "gps", "xyz"});
    return false;
}

bool VideoMetadataInspector::isCreationDateMetadata(const MetadataItem& item) {
    namespace Id = MetadataIdentifier;
    return item.commonKey == MetadataCommonKey::creationDate ||
           isOneOf(item.identifier,
                   {Id::quickTimeMetadataCreationDate, Id::quickTimeUserDataCreationDate, Id::commonCreationDate});
}

std::optional<MetadataItem> VideoMetadataInspector::cloneMetadataItem(const MetadataItem& item,
                                                                      VideoContainerFormat container) {
    // Items outside the allowlist, items whose value failed to load and items with no value are
    // never copied.
    if (!isCopyable(item) || item.valueLoadFails || !item.value) return std::nullopt;
    const MetadataItem::Value& value = *item.value;

    // For MOV, the source addressing is kept: the identifier when there is one, else the key space
    // with a non-empty key. An item that has neither is dropped.
    if (container == VideoContainerFormat::mov) {
        MetadataItem copy;
        if (item.identifier) {
            copy.identifier = item.identifier;
            copy.keySpace = item.keySpace;
            copy.key = item.key;
        } else if (item.keySpace && !std::holds_alternative<std::monostate>(item.key)) {
            copy.keySpace = item.keySpace;
            copy.key = item.key;
        } else {
            return std::nullopt;
        }
        // The common key and the data type are carried over on both MOV paths.
        copy.commonKey = item.commonKey;
        copy.dataType = item.dataType;
        copy.value = value;
        return copy;
    }

    // Outside MOV, a location item is rewritten as common-key text. A location item whose value
    // has no text falls through to the cases below.
    if (isLocationMetadata(item)) {
        if (auto text = item.stringValue()) return commonKeyItem(MetadataCommonKey::location, std::move(*text));
    }
    // A creation date goes under the common key whatever its source identifier, and its value is
    // kept as it is.
    if (isCreationDateMetadata(item)) return commonKeyItem(MetadataCommonKey::creationDate, value);
    // Any other allowlisted item needs a common key; items known only by identifier are dropped
    // here.
    if (item.commonKey) return commonKeyItem(*item.commonKey, value);
    return std::nullopt;
}

std::vector<MetadataItem> VideoMetadataInspector::filteredMetadata(const std::vector<MetadataItem>& from,
                                                                   const std::optional<Date>& creationDate,
                                                                   MetadataPolicy policy,
                                                                   VideoContainerFormat container) const {
    std::vector<MetadataItem> kept;
    // This policy also suppresses the appended creation-date item.
    if (policy == MetadataPolicy::stripAllPrivacy) return kept;

    bool sawCreationDate = false;
    for (const auto& item : from) {
        if (policy == MetadataPolicy::stripLocationOnly && isLocationMetadata(item)) continue;
        // A source creation-date item counts even when it cannot be copied, so it still stops the
        // fallback item from being appended.
        sawCreationDate = sawCreationDate || isCreationDateMetadata(item);
        if (auto copy = cloneMetadataItem(item, container)) kept.push_back(std::move(*copy));
    }
    // The fallback date is always placed after all copied items.
    if (!sawCreationDate && creationDate) kept.push_back(makeCreationDateItem(*creationDate, container));
    return kept;
}

MetadataItem VideoMetadataInspector::makeCreationDateItem(Date date, VideoContainerFormat container) {
    std::string text = formatInternetDateTime(date);
    if (container == VideoContainerFormat::mov)
        return quickTimeMetadataItem(MetadataIdentifier::quickTimeMetadataCreationDate,
                                     MetadataCommonKey::creationDate, std::move(text));
    return commonKeyItem(MetadataCommonKey::creationDate, std::move(text));
}

MetadataItem VideoMetadataInspector::makeISO6709LocationItem(double latitude, double longitude) {
    // Widths 8 and 9 give a sign, two or three integer digits, a point and four decimals. The data
    // type is set so that the item is marked as ISO 6709 text.
    MetadataItem item = quickTimeMetadataItem(MetadataIdentifier::quickTimeMetadataLocationISO6709,
                                              MetadataCommonKey::location,
                                              signedFixed(latitude, 8) + signedFixed(longitude, 9) + "/");
    item.dataType = std::string(MetadataDataType::quickTimeMetadataLocationISO6709);
    return item;
}

std::optional<GeoCoordinate> VideoMetadataInspector::parseISO6709(std::string_view text) {
    // A single forward scan: no backtracking, so the cost is linear and the stack flat however long
    // the text is.
    text = trimmingWhitespaceAndNewlines(text);
    std::size_t latitudeEnd = 0;
    if (!scanSignedDecimal(text, latitudeEnd)) return std::nullopt;
    std::size_t longitudeEnd = latitudeEnd;
    if (!scanSignedDecimal(text, longitudeEnd)) return std::nullopt;

    // Each slice keeps its leading sign, which decimalValue reads.
    auto latitude = decimalValue(text.substr(0, latitudeEnd));
    auto longitude = decimalValue(text.substr(latitudeEnd, longitudeEnd - latitudeEnd));
    if (!latitude || !longitude) return std::nullopt;
    // The bounds include their limits: 90 and -180 are accepted, and 90.0001 is rejected.
    if (!(std::fabs(*latitude) <= 90) || !(std::fabs(*longitude) <= 180)) return std::nullopt;
    return GeoCoordinate{*latitude, *longitude};
}

} // namespace VideoCore
