/*
 * Keeps the six lifetime counters and moves them to and from JSON through one table that pairs
 * each key with its member, so encoding and decoding cover the same keys in the same order.
 * recordCompletion adds to the file total, the saved-byte total and one per-kind counter, each
 * saturating at the int64 maximum.
 */
#include "TamsioMac/Models/CumulativeStats.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace TamsioMac {
namespace {

// Each field with its JSON key; nlohmann keeps 64-bit integers exact, where a double would not.
constexpr std::pair<const char*, std::int64_t CumulativeStats::*> fields[] = {
    {"totalFilesProcessed", &CumulativeStats::totalFilesProcessed},
    {"totalBytesSaved", &CumulativeStats::totalBytesSaved},
    {"totalVideosProcessed", &CumulativeStats::totalVideosProcessed},
    {"totalImagesProcessed", &CumulativeStats::totalImagesProcessed},
    {"totalPDFsProcessed", &CumulativeStats::totalPDFsProcessed},
    {"totalAudiosProcessed", &CumulativeStats::totalAudiosProcessed},
};

// A signed 64-bit count: an integer in range, or a number written with a fraction of zero.
std::optional<std::int64_t> count(const nlohmann::json& value) {
    // Unsigned values are checked first because any value above INT64_MAX would wrap when cast.
    // For example, 9223372036854775808 fails here instead of turning negative.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<std::int64_t>(number);
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    // Accepts 3.0 as 3 but rejects 3.5. The bounds keep the cast in range, because converting a
    // double of 2^63 or more is undefined.
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // 2^63 is the first double above the range.
        if (std::trunc(number) != number || number < -9223372036854775808.0 || number >= 9223372036854775808.0)
            return std::nullopt;
        return static_cast<std::int64_t>(number);
    }
    return std::nullopt;
}

// `amount` is never negative.
void addSaturating(std::int64_t& count, std::int64_t amount) {
    constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
    // Compares against largest - amount so the sum itself never overflows. With count at largest -
    // 1 and amount 5, the count becomes largest.
    count = count > largest - amount ? largest : count + amount;
}

} // namespace

void CumulativeStats::recordCompletion(MediaKind kind, std::int64_t savedBytes) {
    addSaturating(totalFilesProcessed, 1);
    // A negative saving adds nothing instead of lowering the total.
    addSaturating(totalBytesSaved, std::max<std::int64_t>(savedBytes, 0));
    switch (kind) {
    case MediaKind::video: addSaturating(totalVideosProcessed, 1); break;
    case MediaKind::image: addSaturating(totalImagesProcessed, 1); break;
    case MediaKind::pdf: addSaturating(totalPDFsProcessed, 1); break;
    case MediaKind::audio: addSaturating(totalAudiosProcessed, 1); break;
    }
}

QByteArray encodeJSON(const CumulativeStats& stats) {
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [key, member] : fields) object[key] = stats.*member;
    const std::string text = object.dump();
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

std::optional<CumulativeStats> decodeCumulativeStats(const QByteArray& json) {
    // Parses without exceptions. Malformed text yields a discarded value, which is not an object
    // and so fails the next check.
    const auto document = nlohmann::json::parse(json.cbegin(), json.cend(), nullptr, false);
    if (!document.is_object()) return std::nullopt;
    CumulativeStats stats;
    for (const auto& [key, member] : fields) {
        const auto found = document.find(key);
        if (found == document.end()) return std::nullopt;
        const auto value = count(*found);
        if (!value) return std::nullopt;
        stats.*member = *value;
    }
    return stats;
}

} // namespace TamsioMac
