/*
 * Converts the video model values to and from nlohmann::json. Plain enums are stored as their
 * raw-value strings. TargetSizePreset and CompressionMode are stored as an object with exactly one
 * key naming the case, which wraps a nested object; CompressionMode puts its payload under "_0".
 * Decoding walks down that shape while extending a CodingPath, so each DecodingError lists the
 * keys that lead to the fault. Encoding throws EncodingError for numbers that are not finite.
 */
#include "VideoCore/Models/ModelCoding.h"

#include <cmath>

namespace VideoCore {

namespace {

using json = nlohmann::json;
using Kind = DecodingError::Kind;

constexpr const char* invalidKeyCountMessage = "Invalid number of keys found, expected one.";

// Takes the path by value and returns the extended copy, so the caller's own path stays unchanged
// for sibling keys.
CodingPath appending(CodingPath path, const std::string& key) {
    path.push_back(key);
    return path;
}

// Supplies the words for the found side of a type-mismatch message; integer, unsigned and float
// values all read as "a number".
std::string typeName(const json& value) {
    switch (value.type()) {
    case json::value_t::null: return "null";
    case json::value_t::object: return "a dictionary";
    case json::value_t::array: return "an array";
    case json::value_t::string: return "a string";
    case json::value_t::boolean: return "a bool";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float: return "a number";
    default: return "an unsupported value";
    }
}

DecodingError typeMismatch(const std::string& expected, const json& found, const CodingPath& path) {
    return DecodingError(Kind::typeMismatch, path,
                         "Expected to decode " + expected + " but found " + typeName(found) + " instead.", expected);
}

// Returns the same reference so calls can chain; throws a type mismatch naming `expected` when the
// value is not an object.
const json& requireObject(const json& value, const std::string& expected, const CodingPath& path) {
    if (!value.is_object()) throw typeMismatch(expected, value, path);
    return value;
}

// Reports keyNotFound against the path of the containing object, not a path that includes the
// missing key.
const json& requireMember(const json& object, const std::string& key, const CodingPath& path) {
    auto found = object.find(key);
    if (found == object.end())
        throw DecodingError(Kind::keyNotFound, path, "No value associated with key \"" + key + "\".");
    return *found;
}

double decodeDouble(const json& value, const CodingPath& path) {
    // Integers are accepted too: {"megabytes": 10} decodes as 10.0.
    if (!value.is_number()) throw typeMismatch("Double", value, path);
    return value.get<double>();
}

double finiteOrThrow(double value) {
    // Every encoded double passes through here, so NaN and infinities throw EncodingError instead
    // of reaching the JSON.
    if (!std::isfinite(value)) throw EncodingError("Unable to encode a number that is not finite.");
    return value;
}

template <typename E>
json encodeRaw(E value) {
    return std::string(rawValue(value));
}

template <typename E>
E decodeRaw(const json& value, const CodingPath& path, const char* name) {
    if (!value.is_string()) throw typeMismatch("String", value, path);
    const auto& text = value.get_ref<const std::string&>();
    // A string that fromRawValue rejects throws dataCorrupted naming the type and the text; a
    // non-string has already thrown a type mismatch above.
    if (auto decoded = fromRawValue<E>(text)) return *decoded;
    throw DecodingError(Kind::dataCorrupted, path,
                        std::string("Cannot initialize ") + name + " from invalid String value " + text);
}

// The one key of `object` that names a case, or the keys-count error naming `typeName`.
std::string singleCaseKey(const json& object, const std::vector<std::string>& caseNames, const char* typeName,
                          const CodingPath& path) {
    const std::string* found = nullptr;
    int count = 0;
    for (const auto& name : caseNames) {
        if (object.contains(name)) {
            found = &name;
            ++count;
        }
    }
    // Extra unknown keys are ignored. {} gives count 0 and {"archive":…,"targetSize":…} gives
    // count 2, and both throw.
    if (count != 1) throw DecodingError(Kind::typeMismatch, path, invalidKeyCountMessage, typeName);
    return *found;
}

} // namespace

json encodeJSON(VideoCodecChoice value) { return encodeRaw(value); }
json encodeJSON(VideoContainerFormat value) { return encodeRaw(value); }
json encodeJSON(VideoResolutionCap value) { return encodeRaw(value); }
json encodeJSON(ArchiveQualityPreset value) { return encodeRaw(value); }
json encodeJSON(MetadataPolicy value) { return encodeRaw(value); }

json encodeJSON(const TargetSizePreset& value) {
    switch (value.kind()) {
    // The fixed-size cases carry an empty object, as in {"discord10MB":{}}.
    case TargetSizePreset::Kind::discord10MB: return json{{"discord10MB", json::object()}};
    case TargetSizePreset::Kind::whatsapp16MB: return json{{"whatsapp16MB", json::object()}};
    case TargetSizePreset::Kind::email25MB: return json{{"email25MB", json::object()}};
    case TargetSizePreset::Kind::custom:
        // A custom preset of 8.5 encodes as {"custom":{"megabytes":8.5}}.
        return json{{"custom", json{{"megabytes", finiteOrThrow(value.customMegabytes())}}}};
    }
    // Reached only for a kind outside the four cases.
    return json::object();
}

json encodeJSON(const CompressionMode& value) {
    // The inner preset is encoded by the raw-value overloads above and wrapped as
    // {"archive":{"_0":…}}.
    if (auto archive = value.archivePreset()) return json{{"archive", json{{"_0", encodeJSON(*archive)}}}};
    return json{{"targetSize", json{{"_0", encodeJSON(*value.targetSizePreset())}}}};
}

json encodeJSON(const GeoCoordinate& value) {
    return json{{"latitude", finiteOrThrow(value.latitude)}, {"longitude", finiteOrThrow(value.longitude)}};
}

template <>
VideoCodecChoice decodeJSON(const json& value, const CodingPath& path) {
    return decodeRaw<VideoCodecChoice>(value, path, "VideoCodecChoice");
}
template <>
VideoContainerFormat decodeJSON(const json& value, const CodingPath& path) {
    return decodeRaw<VideoContainerFormat>(value, path, "VideoContainerFormat");
}
template <>
VideoResolutionCap decodeJSON(const json& value, const CodingPath& path) {
    return decodeRaw<VideoResolutionCap>(value, path, "VideoResolutionCap");
}
template <>
ArchiveQualityPreset decodeJSON(const json& value, const CodingPath& path) {
    return decodeRaw<ArchiveQualityPreset>(value, path, "ArchiveQualityPreset");
}
template <>
MetadataPolicy decodeJSON(const json& value, const CodingPath& path) {
    return decodeRaw<MetadataPolicy>(value, path, "MetadataPolicy");
}

template <>
TargetSizePreset decodeJSON(const json& value, const CodingPath& path) {
    const json& object = requireObject(value, "TargetSizePreset", path);
    std::string key =
        singleCaseKey(object, {"discord10MB", "whatsapp16MB", "email25MB", "custom"}, "TargetSizePreset", path);
    CodingPath nestedPath = appending(path, key);
    // The case value must be an object even for the fixed-size cases, whose contents are then
    // ignored, so {"discord10MB":null} fails here.
    const json& nested = requireObject(object.at(key), "a dictionary", nestedPath);
    if (key == "discord10MB") return TargetSizePreset::discord10MB();
    if (key == "whatsapp16MB") return TargetSizePreset::whatsapp16MB();
    if (key == "email25MB") return TargetSizePreset::email25MB();
    // Only custom reaches this point; its megabytes value is decoded under its own path entry.
    const json& megabytes = requireMember(nested, "megabytes", nestedPath);
    return TargetSizePreset::custom(decodeDouble(megabytes, appending(nestedPath, "megabytes")));
}

template <>
CompressionMode decodeJSON(const json& value, const CodingPath& path) {
    const json& object = requireObject(value, "CompressionMode", path);
    std::string key = singleCaseKey(object, {"archive", "targetSize"}, "CompressionMode", path);
    CodingPath nestedPath = appending(path, key);
    // Uses the same shape check as TargetSizePreset, then requires the payload under "_0" in the
    // nested object.
    const json& nested = requireObject(object.at(key), "a dictionary", nestedPath);
    const json& payload = requireMember(nested, "_0", nestedPath);
    CodingPath payloadPath = appending(nestedPath, "_0");
    // The payload path ends in "_0", so an error deeper down names a path such as
    // ["targetSize","_0","custom","megabytes"].
    if (key == "archive") return CompressionMode::archive(decodeJSON<ArchiveQualityPreset>(payload, payloadPath));
    return CompressionMode::targetSize(decodeJSON<TargetSizePreset>(payload, payloadPath));
}

template <>
GeoCoordinate decodeJSON(const json& value, const CodingPath& path) {
    const json& object = requireObject(value, "GeoCoordinate", path);
    // Both members are required, and any extra key is ignored.
    double latitude = decodeDouble(requireMember(object, "latitude", path), appending(path, "latitude"));
    double longitude = decodeDouble(requireMember(object, "longitude", path), appending(path, "longitude"));
    return GeoCoordinate{latitude, longitude};
}

} // namespace VideoCore
