/*
 * Joins one reader track to one new writer input. The format must exist and both sides must accept
 * it; otherwise nothing is added to either side.
 */
#include "VideoCore/Platform/PassthroughConnection.h"

#include "VideoCore/Platform/PassthroughReader.h"
#include "VideoCore/Platform/PassthroughWriter.h"

namespace VideoCore {

std::optional<PassthroughConnection> PassthroughConnection::connect(PassthroughReader& reader,
                                                                    PassthroughWriter& writer,
                                                                    const AssetTrack& track) {
    const auto format = reader.formatDescription(track.streamIndex);
    if (!format || !reader.canAddOutput(track.streamIndex) || !writer.canAddInput(*format)) return std::nullopt;
    // Both checks passed above, so addInput here does not hit its refusal path.
    auto input = writer.addInput(*format);
    // The track's preferred transform goes on the new input.
    input->setTransform(track.preferredTransform);
    return PassthroughConnection{reader.addOutput(track.streamIndex), std::move(input)};
}

} // namespace VideoCore
