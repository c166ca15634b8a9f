#pragma once

// The JSON form of the video model's codable values: the five string-valued enumerations, the
// target size, the compression mode and the geographic coordinate. A value written here is read
// back unchanged by decodeJSON.

#include "VideoCore/Models/ArchiveQualityPreset.h"
#include "VideoCore/Models/CodingError.h"
#include "VideoCore/Models/CompressionMode.h"
#include "VideoCore/Models/GeoCoordinate.h"
#include "VideoCore/Models/MetadataPolicy.h"
#include "VideoCore/Models/TargetSizePreset.h"
#include "VideoCore/Models/VideoCodecChoice.h"
#include "VideoCore/Models/VideoContainerFormat.h"
#include "VideoCore/Models/VideoResolutionCap.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace VideoCore {

using CodingPath = std::vector<std::string>;

nlohmann::json encodeJSON(VideoCodecChoice value);
nlohmann::json encodeJSON(VideoContainerFormat value);
nlohmann::json encodeJSON(VideoResolutionCap value);
nlohmann::json encodeJSON(ArchiveQualityPreset value);
nlohmann::json encodeJSON(MetadataPolicy value);
// These throw EncodingError for a number that is not finite.
nlohmann::json encodeJSON(const TargetSizePreset& value);
nlohmann::json encodeJSON(const CompressionMode& value);
nlohmann::json encodeJSON(const GeoCoordinate& value);

// Reads a value back; throws DecodingError. `path` is where `json` sits in an enclosing document.
template <typename T>
T decodeJSON(const nlohmann::json& json, const CodingPath& path = {});

template <> VideoCodecChoice decodeJSON(const nlohmann::json&, const CodingPath&);
template <> VideoContainerFormat decodeJSON(const nlohmann::json&, const CodingPath&);
template <> VideoResolutionCap decodeJSON(const nlohmann::json&, const CodingPath&);
template <> ArchiveQualityPreset decodeJSON(const nlohmann::json&, const CodingPath&);
template <> MetadataPolicy decodeJSON(const nlohmann::json&, const CodingPath&);
template <> TargetSizePreset decodeJSON(const nlohmann::json&, const CodingPath&);
template <> CompressionMode decodeJSON(const nlohmann::json&, const CodingPath&);
template <> GeoCoordinate decodeJSON(const nlohmann::json&, const CodingPath&);

} // namespace VideoCore
