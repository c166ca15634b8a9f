#pragma once

#include "VideoCore/Platform/Media/AssetReaderOutput.h"
#include "VideoCore/Platform/Media/AssetTrack.h"
#include "VideoCore/Platform/Media/AssetWriterInput.h"

#include <memory>
#include <optional>

namespace VideoCore {

class PassthroughReader;
class PassthroughWriter;

// A source track's reader output joined to the writer input that stores its samples unchanged.
struct PassthroughConnection {
    std::shared_ptr<AssetReaderOutput> output;
    std::shared_ptr<AssetWriterInput> input;

    // Adds an output for `track` to the reader and an input to the writer, the input hinted with
    // the track's format and turned by its preferred transform. Nothing is added when the reader
    // cannot read the track or the writer cannot store its samples as they are.
    static std::optional<PassthroughConnection> connect(PassthroughReader& reader, PassthroughWriter& writer,
                                                        const AssetTrack& track);
};

} // namespace VideoCore
