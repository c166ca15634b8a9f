/*
 * Joins one source track to a writer input only after both the reader and the writer accept it.
 */
#include "VideoCore/Platform/FFmpeg/Passthrough/PassthroughConnection.h"

#include "VideoCore/Platform/FFmpeg/Passthrough/PassthroughReader.h"
#include "VideoCore/Platform/FFmpeg/Passthrough/PassthroughWriter.h"

namespace VideoCore {

std::optional<PassthroughConnection> PassthroughConnection::connect(PassthroughReader& reader,
                                                                    PassthroughWriter& writer,
                                                                    const AssetTrack& track) {
    const auto format = reader.formatDescription(track.streamIndex);
    // Every check runs before any add call, so when the track is refused nothing is added to
    // either side.
    if (!format || !reader.canAddOutput(track.streamIndex) || !writer.canAddInput(*format)) return std::nullopt;
    auto input = writer.addInput(*format);
    input->setTransform(track.preferredTransform);
    // The reader output is added only after the writer input exists and has its transform set.
    return PassthroughConnection{reader.addOutput(track.streamIndex), std::move(input)};
}

} // namespace VideoCore
