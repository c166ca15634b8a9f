#pragma once

#include "VideoCore/Models/MetadataItem.h"
#include "VideoCore/Platform/FFmpeg/FFmpegRAII.h"
#include "VideoCore/Platform/Media/AssetTrack.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace VideoCore {

// One opened media file (MOV, MP4, M4A and whatever else the media library can demux): its
// duration, video and audio tracks and container metadata, read once when it is opened.
//
// Opening is the one load that can fail: a file that is missing, empty, truncated before its index
// or not media at all throws PlatformError with the library's own description. Everything else is
// a plain value afterwards. Interrupted system calls are retried inside, never reported.
class MediaAsset {
public:
    // How the packets of `formatContext()` come out. `parsed` runs each through its codec's
    // parser, as decoding wants; `asStored` hands out the samples of an MOV/MP4-family file exactly
    // as its sample table lists them, without that per-packet work, for passes that copy them
    // unchanged. Other containers, and codecs whose stored samples may hold several frames, are
    // always parsed.
    enum class PacketReading { parsed, asStored };

    explicit MediaAsset(const std::filesystem::path& url, PacketReading packetReading = PacketReading::parsed);
    ~MediaAsset();
    MediaAsset(MediaAsset&&) noexcept;
    MediaAsset& operator=(MediaAsset&&) noexcept;

    const std::filesystem::path& url() const noexcept { return url_; }

    // The container's duration in seconds; NaN when it states none.
    double durationSeconds() const noexcept { return durationSeconds_; }

    // Video and audio tracks in stream order.
    const std::vector<AssetTrack>& tracks() const noexcept { return tracks_; }
    std::vector<AssetTrack> tracks(AssetTrack::MediaType mediaType) const;

    // The container's metadata items in file order, every key space (QuickTime metadata and user
    // data alike).
    const std::vector<MetadataItem>& metadata() const noexcept { return metadata_; }

    // The file's own creation date: the movie header's time as a date-valued item when the header
    // sets one, else the first metadata item whose common key is the creation date; absent without
    // either.
    const std::optional<MetadataItem>& creationDate() const noexcept { return creationDate_; }

    // The opened demuxer, for passes that read packets (stream `AssetTrack::streamIndex`). It stays
    // owned by the asset.
    AVFormatContext* formatContext() const noexcept { return context_.get(); }

private:
    std::filesystem::path url_;
    ffmpeg::InputFormatContext context_;
    double durationSeconds_ = 0;
    std::vector<AssetTrack> tracks_;
    std::vector<MetadataItem> metadata_;
    std::optional<MetadataItem> creationDate_;
};

} // namespace VideoCore
