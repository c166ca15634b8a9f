#pragma once

#include "VideoCore/Models/MetadataItem.h"

#include <vector>

struct AVDictionary;
struct AVFormatContext;

namespace VideoCore {

// Puts metadata items into a MOV or MP4 output so that opening the written file as a MediaAsset
// reads back exactly these values under the same meanings.
//
// What a writer must do, between allocating its output context and avformat_write_header:
//     writeMetadataItems(output, items);
//     addMetadataMuxerOptions(&muxerOptions);          // keeps any other movflags already set
//     avformat_write_header(output, &muxerOptions);
// writeMetadataItems replaces the output's container metadata with the items and makes the output
// bit-exact, so the muxer adds nothing of its own (no "encoder" item, no movie-header creation
// time). Each item goes under its QuickTime metadata key (see MetadataKeyTable) as UTF-8 text; an
// item that has no such key or no loadable value is left out, and of two items under one key the
// first wins. addMetadataMuxerOptions asks the muxer to write every key as QuickTime metadata
// (use_metadata_tags), which both containers carry and read back unchanged.
void writeMetadataItems(AVFormatContext* output, const std::vector<MetadataItem>& items);

// Adds "use_metadata_tags" to the "movflags" muxer option in `options`, after any flags already
// there ("+faststart" stays).
void addMetadataMuxerOptions(AVDictionary** options);

} // namespace VideoCore
