/*
 * Opens a media file and reads, once in the constructor, everything MediaAsset hands out:
 * duration, video and audio tracks, container metadata and creation date. openInput opens the
 * local file and probes its streams, first turning off per-packet parsing when as-stored reading
 * is asked for and storesWholeSamples holds. makeTrack turns each stream's codec parameters and
 * side data into an AssetTrack with one format description. Metadata entries are walked in
 * dictionary order, skipping language-suffixed duplicates, and mapped through MetadataKeyTable;
 * the creation date prefers the movie header's time over any mapped item.
 */
#include "VideoCore/Platform/FFmpeg/Read/MediaAsset.h"

#include "VideoCore/Models/InternetDateTime.h"
#include "VideoCore/Models/MetadataIdentifiers.h"
#include "VideoCore/Platform/FFmpeg/FFmpegRAII.h"
#include "VideoCore/Platform/FFmpeg/LocalInput.h"
#include "VideoCore/Platform/FFmpeg/MetadataKeyTable.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
}

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

namespace VideoCore {

namespace {

bool hasParser(AVCodecID codec) {
    void* state = nullptr;
    // Scans every registered parser and its listed codec ids, stopping at the first match.
    while (const AVCodecParser* parser = av_parser_iterate(&state)) {
        for (int id : parser->codec_ids) {
            if (id == codec) return true;
        }
    }
    return false;
}

// Whether every packet of the file is one whole sample with its bounds and times from the sample
// table: an ISO base media file whose streams are H.264, HEVC or AAC, or of a codec with no parser.
// Other codecs (MP3, AC-3 and the like) may keep several frames in one stored sample.
bool storesWholeSamples(const AVFormatContext& context) {
    // This is the name of the MOV/MP4-family demuxer; files opened by any other demuxer keep their
    // parsers.
    if (std::string_view(context.iformat->name) != "mov,mp4,m4a,3gp,3g2,mj2") return false;
    for (unsigned i = 0; i < context.nb_streams; ++i) {
        const AVCodecID codec = context.streams[i]->codecpar->codec_id;
        const bool whole = codec == AV_CODEC_ID_H264 || codec == AV_CODEC_ID_HEVC || codec == AV_CODEC_ID_AAC;
        // An MP4 with H.264 video and MP3 sound fails here, since MP3 is not in the whole-sample
        // list and has a parser, so the whole file stays parsed; a codec with no parser never
        // blocks skipping.
        if (!whole && hasParser(codec)) return false;
    }
    return true;
}

ffmpeg::InputFormatContext openInput(const std::filesystem::path& url, MediaAsset::PacketReading packetReading) {
    ffmpeg::InputFormatContext context = ffmpeg::openLocalInput(url);
    // Set before the stream probe, which would otherwise attach a parser to every stream. The
    // timestamp fill-in stays on: the probe needs the durations it gives to know when to stop.
    if (packetReading == MediaAsset::PacketReading::asStored && storesWholeSamples(*context)) {
        context->flags |= AVFMT_FLAG_NOPARSE;
    }
    // check throws when the probe returns a negative error.
    ffmpeg::check(ffmpeg::retryingTransient([&] { return avformat_find_stream_info(context.get(), nullptr); }));
    return context;
}

// Reverses the byte order: the library's tag keeps its first character in the lowest byte, and the
// result keeps it in the highest, e.g. 0x11223344 becomes 0x44332211.
std::uint32_t bigEndianFourCC(std::uint32_t libraryTag) {
    return (libraryTag & 0xFFu) << 24 | (libraryTag & 0xFF00u) << 8 | (libraryTag & 0xFF0000u) >> 8 |
           (libraryTag & 0xFF000000u) >> 24;
}

// The media subtype: the container's sample-entry tag, else the QuickTime tag of the codec.
std::uint32_t mediaSubType(const AVCodecParameters& parameters) {
    if (parameters.codec_tag != 0) return bigEndianFourCC(parameters.codec_tag);
    // Without a container tag, H.264 and HEVC get fixed codes before the table lookup.
    if (parameters.codec_id == AV_CODEC_ID_H264) return fourCharCode("avc1");
    if (parameters.codec_id == AV_CODEC_ID_HEVC) return fourCharCode("hvc1");
    // The null entry ends the list of tables; an id found in neither table gives tag 0, which
    // stays 0 after the swap.
    const AVCodecTag* const tables[] = {avformat_get_mov_video_tags(), avformat_get_mov_audio_tags(), nullptr};
    return bigEndianFourCC(av_codec_get_tag(tables, parameters.codec_id));
}

std::optional<std::string> transferFunction(AVColorTransferCharacteristic transfer) {
    switch (transfer) {
    case AVCOL_TRC_UNSPECIFIED:
    case AVCOL_TRC_RESERVED:
    // Unset or reserved values give no transfer function.
    case AVCOL_TRC_RESERVED0: return std::nullopt;
    case AVCOL_TRC_SMPTE2084: return std::string(FormatDescription::transferFunctionPQ);
    case AVCOL_TRC_ARIB_STD_B67: return std::string(FormatDescription::transferFunctionHLG);
    case AVCOL_TRC_BT709: return std::string(FormatDescription::transferFunctionBT709);
    default: {
        // Any other characteristic uses the library's own name, or none when the library has none.
        const char* name = av_color_transfer_name(transfer);
        return name ? std::optional<std::string>(name) : std::nullopt;
    }
    }
}

AffineTransform preferredTransform(const AVStream& stream) {
    std::size_t size = 0;
    const auto* data = av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    // The display matrix is nine 32-bit integers; missing or shorter side data means no rotation
    // or scaling.
    if (!data || size < 9 * sizeof(std::int32_t)) return AffineTransform::identity();
    std::int32_t matrix[9];
    std::memcpy(matrix, data, sizeof matrix);
    // Entries are 16.16 fixed point, so 65536 is 1.0 and -65536 is -1.0.
    constexpr double fixedOne = 65536.0;
    // Entries 2, 5 and 8, the third column, are not used.
    return {matrix[0] / fixedOne, matrix[1] / fixedOne, matrix[3] / fixedOne,
            matrix[4] / fixedOne, matrix[6] / fixedOne, matrix[7] / fixedOne};
}

float averageFrameRate(const AVStream& stream) {
    // A zero or negative rational gives 0; 30000/1001 gives about 29.97.
    if (stream.avg_frame_rate.num <= 0 || stream.avg_frame_rate.den <= 0) return 0;
    return static_cast<float>(av_q2d(stream.avg_frame_rate));
}

AssetTrack makeTrack(const AVStream& stream, AssetTrack::MediaType mediaType) {
    const AVCodecParameters& parameters = *stream.codecpar;
    AssetTrack track;
    track.mediaType = mediaType;
    track.streamIndex = stream.index;
    // An unknown (0) or negative bit rate is reported as 0.
    track.estimatedDataRate = parameters.bit_rate > 0 ? static_cast<float>(parameters.bit_rate) : 0.0f;

    FormatDescription description;
    description.mediaSubType = mediaSubType(parameters);
    if (mediaType == AssetTrack::MediaType::video) {
        track.naturalSize = {static_cast<double>(parameters.width), static_cast<double>(parameters.height)};
        track.preferredTransform = preferredTransform(stream);
        track.nominalFrameRate = averageFrameRate(stream);
        description.transferFunction = transferFunction(parameters.color_trc);
        bool dolbyVision = av_stream_get_side_data(&stream, AV_PKT_DATA_DOVI_CONF, nullptr) != nullptr;
        // A track counts as HDR when it carries a Dolby Vision configuration or uses the PQ or HLG
        // transfer.
        if (dolbyVision || description.transferFunction == FormatDescription::transferFunctionPQ ||
            description.transferFunction == FormatDescription::transferFunctionHLG)
            track.mediaCharacteristics.emplace_back(AssetTrack::characteristicContainsHDRVideo);
    } else {
        description.channelsPerFrame = parameters.ch_layout.nb_channels;
    }
    track.formatDescriptions.push_back(std::move(description));
    return track;
}

// A language variant ("location-eng") repeats the entry without the suffix, which the library
// also sets.
bool isLanguageVariant(const AVDictionary* dictionary, std::string_view key) {
    // For "location-eng" (12 characters) index 8 is '-' and "eng" is lowercase, so the entry is
    // skipped only if "location" itself is present.
    if (key.size() < 5 || key[key.size() - 4] != '-') return false;
    for (char c : key.substr(key.size() - 3))
        if (c < 'a' || c > 'z') return false;
    std::string base(key.substr(0, key.size() - 4));
    return av_dict_get(dictionary, base.c_str(), nullptr, 0) != nullptr;
}

std::optional<MetadataItem> movieHeaderCreationDate(const AVDictionary* dictionary) {
    const AVDictionaryEntry* entry =
        av_dict_get(dictionary, std::string(MetadataKeyTable::movieHeaderCreationTimeKey).c_str(), nullptr, 0);
    if (!entry) return std::nullopt;
    MetadataItem item;
    item.commonKey = std::string(MetadataCommonKey::creationDate);
    item.identifier = std::string(MetadataIdentifier::commonCreationDate);
    item.keySpace = std::string(MetadataKeySpace::common);
    item.key = std::string(MetadataCommonKey::creationDate);
    // The library writes the header's time as an internet date-time with microseconds.
    auto date = parseInternetDateTime(entry->value, true);
    if (!date) date = parseInternetDateTime(entry->value, false);
    if (date) item.value = *date;
    else item.value = std::string(entry->value);
    return item;
}

} // namespace

MediaAsset::MediaAsset(const std::filesystem::path& url, PacketReading packetReading) : url_(url) {
    context_ = openInput(url, packetReading);
    const AVFormatContext& context = *context_;

    // The container's duration is in AV_TIME_BASE units (microseconds), so 90500000 gives 90.5
    // seconds.
    durationSeconds_ = context.duration == AV_NOPTS_VALUE ? std::numeric_limits<double>::quiet_NaN()
                                                           : static_cast<double>(context.duration) / AV_TIME_BASE;

    for (unsigned i = 0; i < context.nb_streams; ++i) {
        const AVStream& stream = *context.streams[i];
        auto type = stream.codecpar->codec_type;
        // Attached pictures such as cover art are not video tracks; subtitle, data and other
        // streams are skipped too.
        if (type == AVMEDIA_TYPE_VIDEO && !(stream.disposition & AV_DISPOSITION_ATTACHED_PIC))
            tracks_.push_back(makeTrack(stream, AssetTrack::MediaType::video));
        else if (type == AVMEDIA_TYPE_AUDIO)
            tracks_.push_back(makeTrack(stream, AssetTrack::MediaType::audio));
    }

    const AVDictionaryEntry* entry = nullptr;
    // An empty key with AV_DICT_IGNORE_SUFFIX matches every entry, and passing the previous entry
    // moves the walk forward.
    while ((entry = av_dict_get(context.metadata, "", entry, AV_DICT_IGNORE_SUFFIX))) {
        if (isLanguageVariant(context.metadata, entry->key)) continue;
        // Keys the table does not map are dropped.
        if (auto item = MetadataKeyTable::itemForLibraryKey(entry->key, entry->value))
            metadata_.push_back(std::move(*item));
    }

    creationDate_ = movieHeaderCreationDate(context.metadata);
    // Without a movie-header time, the first mapped item carrying the creation-date common key is
    // used.
    if (!creationDate_) {
        for (const auto& item : metadata_) {
            if (item.commonKey == MetadataCommonKey::creationDate) {
                creationDate_ = item;
                break;
            }
        }
    }
}

MediaAsset::~MediaAsset() = default;
MediaAsset::MediaAsset(MediaAsset&&) noexcept = default;
MediaAsset& MediaAsset::operator=(MediaAsset&&) noexcept = default;

// Returns copies of the matching tracks in stream order.
std::vector<AssetTrack> MediaAsset::tracks(AssetTrack::MediaType mediaType) const {
    std::vector<AssetTrack> matching;
    for (const auto& track : tracks_)
        if (track.mediaType == mediaType) matching.push_back(track);
    return matching;
}

} // namespace VideoCore
