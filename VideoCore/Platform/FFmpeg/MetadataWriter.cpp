/*
 * Builds the output's container metadata from the items in a fresh dictionary and swaps it in
 * whole, then merges the use_metadata_tags flag into the muxer options.
 */
#include "VideoCore/Platform/FFmpeg/MetadataWriter.h"

#include "VideoCore/Platform/FFmpeg/FFmpegRAII.h"
#include "VideoCore/Platform/FFmpeg/MetadataKeyTable.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <cerrno>
#include <string>

namespace VideoCore {

void writeMetadataItems(AVFormatContext* output, const std::vector<MetadataItem>& items) {
    ffmpeg::Dictionary metadata;
    for (const auto& item : items) {
        auto key = MetadataKeyTable::libraryKeyForItem(item);
        auto value = item.stringValue();
        if (!key || !value) continue;
        // The raw pointer is released and re-owned around each set, so when check throws the
        // dictionary is still owned and is freed.
        AVDictionary* raw = metadata.release();
        // AV_DICT_DONT_OVERWRITE keeps the first item's value when two items map to one key.
        int result = av_dict_set(&raw, key->c_str(), value->c_str(), AV_DICT_DONT_OVERWRITE);
        metadata.reset(raw);
        ffmpeg::check(result);
    }
    av_dict_free(&output->metadata);
    output->metadata = metadata.release();
    output->flags |= AVFMT_FLAG_BITEXACT;
}

void addMetadataMuxerOptions(AVDictionary** options) {
    const AVDictionaryEntry* existing = av_dict_get(*options, "movflags", nullptr, 0);
    std::string flags = existing ? existing->value : "";
    // The substring test adds the flag at most once. With no movflags set, the option becomes
    // "+use_metadata_tags".
    if (flags.find("use_metadata_tags") == std::string::npos) flags += "+use_metadata_tags";
    ffmpeg::check(av_dict_set(options, "movflags", flags.c_str(), 0));
}

} // namespace VideoCore
