/*
 * Copies a source stream's codec parameters, time base and side data into one shared description,
 * so a format keeps nothing of the source stream. isStorableIn tells whether a muxer accepts the
 * codec unchanged, and configure copies the description onto a new output stream of that muxer.
 */
#include "VideoCore/Platform/FFmpeg/Passthrough/PassthroughTrackFormat.h"

#include "VideoCore/Platform/FFmpeg/FFmpegRAII.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cstdint>
#include <vector>

namespace VideoCore {

struct PassthroughTrackFormat::Description {
    struct SideData {
        AVPacketSideDataType type;
        std::vector<std::uint8_t> bytes;
    };

    // Owned copies rather than pointers into the source, so the description outlives the source
    // stream.
    ffmpeg::CodecParameters parameters;
    AVRational timeBase{0, 1};
    std::vector<SideData> sideData;
};

PassthroughTrackFormat::PassthroughTrackFormat(const AVStream& stream) {
    auto description = std::make_shared<Description>();
    description->parameters.reset(avcodec_parameters_alloc());
    if (!description->parameters) throw ffmpeg::makeError(AVERROR(ENOMEM));
    ffmpeg::check(avcodec_parameters_copy(description->parameters.get(), stream.codecpar));
    description->timeBase = stream.time_base;
    for (int i = 0; i < stream.nb_side_data; ++i) {
        const AVPacketSideData& entry = stream.side_data[i];
        // The picture's turn is the writer input's transform, set apart from the format.
        if (entry.type == AV_PKT_DATA_DISPLAYMATRIX) continue;
        // The bytes are copied out of the source stream.
        description->sideData.push_back({entry.type, std::vector<std::uint8_t>(entry.data, entry.data + entry.size)});
    }
    // Assigned only after every step succeeded; a throw above leaves no object and frees the
    // partial description.
    description_ = std::move(description);
}

PassthroughTrackFormat::MediaType PassthroughTrackFormat::mediaType() const noexcept {
    switch (description_->parameters->codec_type) {
    case AVMEDIA_TYPE_VIDEO: return MediaType::video;
    case AVMEDIA_TYPE_AUDIO: return MediaType::audio;
    default: return MediaType::other;
    }
}

bool PassthroughTrackFormat::isStorableIn(const AVOutputFormat& format) const {
    if (mediaType() == MediaType::other) return false;
    // avformat_query_codec answers 1 for supported, 0 for not and a negative code when it cannot
    // tell; only 1 lets the track in.
    return avformat_query_codec(&format, description_->parameters->codec_id, FF_COMPLIANCE_NORMAL) == 1;
}

void PassthroughTrackFormat::configure(AVStream& output, const AVOutputFormat& format) const {
    const AVCodecParameters& source = *description_->parameters;
    ffmpeg::check(avcodec_parameters_copy(output.codecpar, &source));
    // Keep the source's tag (hvc1 stays hvc1) whenever the container knows it for this codec;
    // otherwise let the muxer choose its own.
    unsigned int tagForCodec = 0;
    // Kept when the container has no tag table, when its table maps the source tag back to the
    // same codec, or when it lists no tag for the codec at all; otherwise 0 lets the muxer pick
    // from its table.
    const bool keepTag = !format.codec_tag || av_codec_get_id(format.codec_tag, source.codec_tag) == source.codec_id ||
                         !av_codec_get_tag2(format.codec_tag, source.codec_id, &tagForCodec);
    output.codecpar->codec_tag = keepTag ? source.codec_tag : 0;
    // The muxer may change this when the header is written, which is why append rescales every
    // sample to the stream's time base.
    output.time_base = description_->timeBase;
    for (const auto& entry : description_->sideData) {
        std::uint8_t* bytes = av_stream_new_side_data(&output, entry.type, entry.bytes.size());
        if (!bytes) throw ffmpeg::makeError(AVERROR(ENOMEM));
        std::copy(entry.bytes.begin(), entry.bytes.end(), bytes);
    }
}

std::string PassthroughTrackFormat::codecName() const { return avcodec_get_name(description_->parameters->codec_id); }

} // namespace VideoCore
