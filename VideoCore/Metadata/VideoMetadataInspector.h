#pragma once

#include "VideoCore/Models/Date.h"
#include "VideoCore/Models/GeoCoordinate.h"
#include "VideoCore/Models/MetadataItem.h"
#include "VideoCore/Models/MetadataPolicy.h"
#include "VideoCore/Models/VideoContainerFormat.h"
#include "VideoCore/Models/VideoInspection.h"
#include "VideoCore/Platform/Media/FormatDescription.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace VideoCore {

class MediaAsset;

// Reads what the engine needs to know about a video file, and holds the one set of rules by which
// every video writer decides which metadata items a new file keeps. A value without fields: any
// number of inspections may run at once on any threads.
class VideoMetadataInspector {
public:
    // Inspects a local video file. Throws PlatformError unchanged when the file cannot be opened
    // as media, VideoCompressionError::noVideoTrack without a video track and
    // VideoCompressionError::invalidDuration for a duration that is not finite and positive.
    VideoInspection inspect(const std::filesystem::path& url) const;
    // The same for a file already opened, so that a pass reading it next needs no second open.
    VideoInspection inspect(const MediaAsset& asset) const;

    // The items a new file in `container` keeps of `from` under `policy`, in source order, with a
    // creation-date item for `creationDate` appended when no source item is a creation date.
    // stripAllPrivacy keeps nothing at all.
    std::vector<MetadataItem> filteredMetadata(const std::vector<MetadataItem>& from,
                                               const std::optional<Date>& creationDate, MetadataPolicy policy,
                                               VideoContainerFormat container) const;

    static bool isLocationMetadata(const MetadataItem& item);
    static bool isCreationDateMetadata(const MetadataItem& item);

    // A creation-date item with the date as a UTC internet date-time text ("2024-03-01T10:20:30Z"),
    // addressed by QuickTime identifier for MOV and by common key for MP4.
    static MetadataItem makeCreationDateItem(Date date, VideoContainerFormat container);

    // A QuickTime location item with the ISO 6709 text "+DD.DDDD+DDD.DDDD/" (the same for both
    // containers): latitude 5.5, longitude 2.25 gives "+05.5000+002.2500/".
    static MetadataItem makeISO6709LocationItem(double latitude, double longitude);

    // Reads the signed decimal latitude and longitude at the start of an ISO 6709 text ("+48.8584
    // +002.2945+035.000/" without the blank); whatever follows them is ignored. Nothing for a text
    // without both signed numbers or with a coordinate out of range.
    static std::optional<GeoCoordinate> parseISO6709(std::string_view text);

    // A new item that a `container` writer accepts, copied from an allowlisted item; nothing for any
    // other item, or when its value cannot be loaded or it cannot be addressed in the container.
    static std::optional<MetadataItem> cloneMetadataItem(const MetadataItem& item, VideoContainerFormat container);

    // The steps of an inspection, each usable on its own.
    struct CodecAndHDR {
        std::string codecName;
        bool isHEVC = false;
        bool isHDR = false;

        friend bool operator==(const CodecAndHDR&, const CodecAndHDR&) = default;
    };
    // Codec name and flags from a video track's first format description.
    static CodecAndHDR extractCodecAndHDR(const std::vector<FormatDescription>& formatDescriptions,
                                          bool hasHDRCharacteristic);
    // The four bytes of a code as ASCII, most significant first; "----" when one is not ASCII.
    static std::string fourCCString(std::uint32_t code);
    // The first location item whose text parses.
    static std::optional<GeoCoordinate> extractGPS(const std::vector<MetadataItem>& metadata);
    // The asset's own creation-date item first, then the creation-date items of `metadata` in order.
    static std::optional<Date> extractCreationDate(const std::optional<MetadataItem>& assetCreationDate,
                                                   const std::vector<MetadataItem>& metadata);
    // An internet date-time with or without fractional seconds, or "yyyy-MM-ddTHH:mm:ss+HHMM".
    static std::optional<Date> parseDateString(std::string_view text);
    // "Make Model", or whichever of the two there is; the model alone when it names the make.
    static std::optional<std::string> extractCameraModel(const std::vector<MetadataItem>& metadata);
};

} // namespace VideoCore
