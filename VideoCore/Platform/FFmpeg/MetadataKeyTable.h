#pragma once

#include "VideoCore/Models/MetadataItem.h"

#include <optional>
#include <string>
#include <string_view>

namespace VideoCore {

// The one table between the media library's flat container dictionary (where every metadata
// atom of a MOV or MP4 file ends up under a single text key) and metadata items.
//
// Reading: QuickTime metadata keys ("com.apple.quicktime.make") become items of the mdta key space,
// the library's names for user-data atoms ("location", "date", "make", "model", ...) items of the
// udta key space, each with the common key of its meaning. The library's own bookkeeping keys
// (brands, "encoder", the movie header's "creation_time") are no items.
// Writing: every item goes under its QuickTime metadata key, whatever space it was read from, so
// that it reads back as what it is; a bare "location" key is never written (it would make an
// MP4 muxer add a second, differently formatted location box).
class MetadataKeyTable {
public:
    // The item for one dictionary entry, or nothing for a bookkeeping key.
    static std::optional<MetadataItem> itemForLibraryKey(std::string_view key, std::string_view value);

    // The QuickTime metadata key under which `item` is written, or nothing when the item has no
    // address that means anything to a reader.
    static std::optional<std::string> libraryKeyForItem(const MetadataItem& item);

    // The library's key for a movie header's creation time.
    static constexpr std::string_view movieHeaderCreationTimeKey = "creation_time";
};

} // namespace VideoCore
