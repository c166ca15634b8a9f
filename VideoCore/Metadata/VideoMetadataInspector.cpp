/*
 * Builds a VideoInspection from an opened media asset, and breaks the work into static steps that
 * can each be used alone. Inspection first checks that there is a video track and a finite,
 * positive duration, then derives sizes and frame rate from the first video track, bit rates from
 * the track rates and the file size, codec and HDR flags from the first format description, and
 * location, creation date and camera name from the asset's metadata items. The path overload only
 * opens the asset and delegates, so both overloads give the same result for the same file.
 */
#include "VideoCore/Metadata/VideoMetadataInspector.h"

#include "VideoCore/Models/InternetDateTime.h"
#include "VideoCore/Models/MetadataIdentifiers.h"
#include "VideoCore/Models/MetadataText.h"
#include "VideoCore/Models/VideoCompressionError.h"
#include "VideoCore/Platform/FFmpeg/Read/MediaAsset.h"
#include "VideoCore/Platform/System/FileAttributes.h"
#include "VideoCore/Support/NumberFormat.h"

#include <algorithm>
#include <cmath>

namespace VideoCore {

namespace {

// Below this a track's own data rate is not trusted and the rate is worked out from the file size.
constexpr double minTrustedDataRateBps = 10000.0;
// Used whenever the track's nominal rate is zero, negative or NaN, since each of these fails the
// `> 0` test in frameRate.
constexpr double fallbackFrameRate = 30.0;
// Every reported side is at least 2, so a zero, tiny or missing side never reaches a caller as 0
// or 1.
constexpr std::int64_t minDimension = 2;

// A side made non-negative, rounded half away from zero and raised to the smallest usable size.
std::int64_t wholeDimension(double side) {
    // NaN and negative sides both become 0 and then 2. A side of 1919.5 rounds to 1920, and 0.4
    // rounds to 0 and is raised to 2.
    double nonNegative = side > 0 ? side : 0.0;
    return std::max(minDimension, saturatingInt64(std::round(nonNegative)));
}

double frameRate(const AssetTrack& track) {
    double rate = track.nominalFrameRate;
    return rate > 0 ? rate : fallbackFrameRate;
}

// A track rate above 10000 bps is used as it is. Otherwise the rate is the file's bits per second
// minus the audio rate: a 10,000,000-byte file lasting 10 s gives 8,000,000, and 128,000 of audio
// leaves 7,872,000. The caller has already rejected a zero duration, and a result below zero is
// raised to 0.
std::int64_t videoBitRate(const AssetTrack& track, double audioDataRate, std::int64_t fileSize, double duration) {
    double trackRate = track.estimatedDataRate;
    if (trackRate > minTrustedDataRateBps) return saturatingInt64(trackRate);
    double sizeRate = static_cast<double>(fileSize) * 8.0 / duration - audioDataRate;
    return std::max<std::int64_t>(0, saturatingInt64(sizeRate));
}

bool hasCharacteristic(const AssetTrack& track, std::string_view characteristic) {
    return std::find(track.mediaCharacteristics.begin(), track.mediaCharacteristics.end(), characteristic) !=
           track.mediaCharacteristics.end();
}

// extractCameraModel tests this before isModelItem, so an item that matches both counts only as a
// make.
bool isMakeItem(const MetadataItem& item) {
    return item.commonKey == MetadataCommonKey::make || item.identifier == MetadataIdentifier::quickTimeMetadataMake;
}

bool isModelItem(const MetadataItem& item) {
    return item.commonKey == MetadataCommonKey::model ||
           item.identifier == MetadataIdentifier::quickTimeMetadataModel;
}

// A date from an item: its date value, else its text read as a date.
std::optional<Date> itemDate(const MetadataItem& item) {
    // A real date value wins over the item's text; the text is parsed only when there is no date
    // value.
    if (auto date = item.dateValue()) return date;
    if (auto text = item.stringValue()) return VideoMetadataInspector::parseDateString(*text);
    return std::nullopt;
}

} // namespace

VideoInspection VideoMetadataInspector::inspect(const std::filesystem::path& url) const {
    return inspect(MediaAsset(url));
}

VideoInspection VideoMetadataInspector::inspect(const MediaAsset& asset) const {
    const std::filesystem::path& url = asset.url();
    // Only the first video track is inspected. Its absence is reported before any other work,
    // including the duration check.
    auto videoTracks = asset.tracks(AssetTrack::MediaType::video);
    if (videoTracks.empty()) throw VideoCompressionError::noVideoTrack();
    const AssetTrack& video = videoTracks.front();
    auto audioTracks = asset.tracks(AssetTrack::MediaType::audio);

    double duration = asset.durationSeconds();
    // The check is written so that NaN also throws, because NaN fails both tests. It has to run
    // before videoBitRate, which divides by the duration.
    if (!std::isfinite(duration) || duration <= 0) throw VideoCompressionError::invalidDuration();

    VideoInspection inspection{};
    inspection.url = url;
    inspection.fileName = url.filename().string();
    inspection.durationSeconds = duration;

    // Encoded sizes come from the stored size and display sizes from the size after the track's
    // transform; wholeDimension turns any negative or fractional side the transform gives into a
    // usable whole size.
    Size displaySize = video.preferredTransform.transformedSize(video.naturalSize);
    inspection.encodedWidth = wholeDimension(video.naturalSize.width);
    inspection.encodedHeight = wholeDimension(video.naturalSize.height);
    inspection.displayWidth = wholeDimension(displaySize.width);
    inspection.displayHeight = wholeDimension(displaySize.height);
    inspection.nominalFrameRate = frameRate(video);

    // Only the first audio track counts. Without audio the rate is 0, so a file-size-based video
    // rate is not reduced.
    double audioDataRate = audioTracks.empty() ? 0.0 : static_cast<double>(audioTracks.front().estimatedDataRate);
    inspection.audioBitRateBps = saturatingInt64(audioDataRate);
    inspection.fileSizeBytes = fileSize(url);
    inspection.videoBitRateBps = videoBitRate(video, audioDataRate, inspection.fileSizeBytes, duration);

    // HDR may come from the track characteristic even when the format description says nothing
    // about it.
    auto codec = extractCodecAndHDR(video.formatDescriptions,
                                    hasCharacteristic(video, AssetTrack::characteristicContainsHDRVideo));
    inspection.codecName = std::move(codec.codecName);
    inspection.isHEVC = codec.isHEVC;
    inspection.isHDR = codec.isHDR;
    inspection.hasAudio = !audioTracks.empty();

    const auto& metadata = asset.metadata();
    inspection.gpsCoordinate = extractGPS(metadata);
    // hasGPS is true when any item looks like location metadata, even if no such item parses as a
    // coordinate.
    inspection.hasGPS = inspection.gpsCoordinate.has_value() ||
                        std::any_of(metadata.begin(), metadata.end(), isLocationMetadata);
    // The asset's own creation date is preferred over any creation-date item in the metadata list.
    inspection.creationDate = extractCreationDate(asset.creationDate(), metadata);
    inspection.cameraModel = extractCameraModel(metadata);
    return inspection;
}

VideoMetadataInspector::CodecAndHDR
VideoMetadataInspector::extractCodecAndHDR(const std::vector<FormatDescription>& formatDescriptions,
                                           bool hasHDRCharacteristic) {
    // Without a format description, the codec is "Unknown" and HDR rests only on the
    // characteristic.
    if (formatDescriptions.empty()) return {.codecName = "Unknown", .isHEVC = false, .isHDR = hasHDRCharacteristic};
    const FormatDescription& description = formatDescriptions.front();

    CodecAndHDR result;
    // The listed subtype codes map to fixed names, and only the two in the HEVC group set isHEVC.
    switch (description.mediaSubType) {
    case fourCharCode("ap4h"):
    case fourCharCode("apch"):
    case fourCharCode("apcn"):
    case fourCharCode("apco"):
    case fourCharCode("apcs"): result.codecName = "ProRes"; break;
    case fourCharCode("avc1"): result.codecName = "H.264"; break;
    case fourCharCode("hvc1"):
    case fourCharCode("muxa"):
        result.codecName = "HEVC";
        result.isHEVC = true;
        break;
    // Any other code is shown as its four characters, or as "----" when one byte is not ASCII. A
    // code made only of spaces and tabs is shown as "Video" instead.
    default: {
        result.codecName = fourCCString(description.mediaSubType);
        bool blank = std::all_of(result.codecName.begin(), result.codecName.end(),
                                 [](char c) { return c == ' ' || c == '\t'; });
        if (blank) result.codecName = "Video";
    }
    }

    // HDR is true for the characteristic or for either of the two listed transfer functions,
    // whatever the codec.
    result.isHDR = hasHDRCharacteristic || description.transferFunction == FormatDescription::transferFunctionHLG ||
                   description.transferFunction == FormatDescription::transferFunctionPQ;
    return result;
}

std::string VideoMetadataInspector::fourCCString(std::uint32_t code) {
    std::string text;
    // Bytes are taken from the most significant down, so the bytes 0x41 0x42 0x43 0x44 in that
    // order give "ABCD".
    for (int shift = 24; shift >= 0; shift -= 8) {
        auto byte = static_cast<unsigned char>(code >> shift);
        // One byte of 0x80 or above discards the whole text rather than only that character.
        if (byte >= 0x80) return "----";
        text += static_cast<char>(byte);
    }
    return text;
}

std::optional<GeoCoordinate> VideoMetadataInspector::extractGPS(const std::vector<MetadataItem>& metadata) {
    for (const auto& item : metadata) {
        if (!isLocationMetadata(item)) continue;
        auto text = item.stringValue();
        // A location item without text, or with text that does not parse, is skipped, so a later
        // item can still supply the coordinate.
        if (!text) continue;
        if (auto coordinate = parseISO6709(*text)) return coordinate;
    }
    return std::nullopt;
}

std::optional<Date> VideoMetadataInspector::extractCreationDate(const std::optional<MetadataItem>& assetCreationDate,
                                                                const std::vector<MetadataItem>& metadata) {
    // The asset's own item is tried first. If it gives no date, the metadata items are searched in
    // list order, and the first that yields a date wins.
    if (assetCreationDate) {
        if (auto date = itemDate(*assetCreationDate)) return date;
    }
    for (const auto& item : metadata) {
        if (!isCreationDateMetadata(item)) continue;
        if (auto date = itemDate(item)) return date;
    }
    return std::nullopt;
}

std::optional<Date> VideoMetadataInspector::parseDateString(std::string_view text) {
    // The two internet date-time forms are tried before the numeric-offset form, and the first
    // form that parses gives the date.
    if (auto date = parseInternetDateTime(text, true)) return date;
    if (auto date = parseInternetDateTime(text, false)) return date;
    return parseNumericOffsetDateTime(text);
}

std::optional<std::string> VideoMetadataInspector::extractCameraModel(const std::vector<MetadataItem>& metadata) {
    if (metadata.empty()) return std::nullopt;
    std::optional<std::string> make, model;
    // A later matching item replaces an earlier one. When the later item has no text, the earlier
    // value is lost too.
    for (const auto& item : metadata) {
        if (isMakeItem(item)) make = item.stringValue();
        else if (isModelItem(item)) model = item.stringValue();
    }
    if (make) make = std::string(trimmingWhitespaceAndNewlines(*make));
    if (model) model = std::string(trimmingWhitespaceAndNewlines(*model));

    // With the make "Foo" and the model "FOO 200", the lower-cased model contains "foo", so the
    // result is "FOO 200". The model "X1" would give "Foo X1". An empty model returns the make
    // unchanged, and that make may itself be empty.
    if (!model || model->empty()) return make;
    if (!make || make->empty()) return model;
    if (asciiLowercased(*model).find(asciiLowercased(*make)) != std::string::npos) return model;
    return *make + " " + *model;
}

} // namespace VideoCore
