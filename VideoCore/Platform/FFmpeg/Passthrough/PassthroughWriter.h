#pragma once

#include "VideoCore/Models/MetadataItem.h"
#include "VideoCore/Models/VideoContainerFormat.h"
#include "VideoCore/Platform/FFmpeg/Passthrough/PassthroughSample.h"
#include "VideoCore/Platform/FFmpeg/Passthrough/PassthroughTrackFormat.h"
#include "VideoCore/Platform/FFmpeg/Passthrough/PassthroughWriterInput.h"
#include "VideoCore/Platform/Media/AffineTransform.h"
#include "VideoCore/Platform/Media/AssetWriter.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace VideoCore {

class SerialQueue;

// Writes compressed samples unchanged into a new MPEG-4 or QuickTime file, one input per track,
// each set up from the source track's format (codec parameters, codec tag) and a transform of its
// own that tells players how to turn the picture.
// Samples keep their source time stamps: the session starts at time zero.
//
// An input is ready for more samples unless it has run more than a second ahead of the slowest
// unfinished input, so that the muxer interleaves from a short buffer however the tracks are fed.
// Inputs that asked to be told are called back on their queue whenever they become ready.
// All functions may be called from any thread.
class PassthroughWriter : public AssetWriter, public std::enable_shared_from_this<PassthroughWriter> {
public:
    // Sets up a writer for a new file at `url` (the file is written from startWriting() on).
    // Throws PlatformError when the container cannot be written.
    static std::shared_ptr<PassthroughWriter> create(std::filesystem::path url, VideoContainerFormat container);
    ~PassthroughWriter() override;
    PassthroughWriter(const PassthroughWriter&) = delete;
    PassthroughWriter& operator=(const PassthroughWriter&) = delete;

    // Whether the container stores these samples as they are (only before writing starts).
    bool canAddInput(const PassthroughTrackFormat& format) const;
    // Throws PlatformError when the input cannot be added.
    std::shared_ptr<PassthroughWriterInput> addInput(const PassthroughTrackFormat& format);

    // The container's metadata items, written as they are (also when there are none: the file then
    // carries no item at all). Set before writing starts.
    void setMetadata(std::vector<MetadataItem> items);
    // Moves the movie header in front of the samples once the file is complete.
    void setShouldOptimizeForNetworkUse(bool optimize);

    bool startWriting();
    // Writes the movie header and closes the file; true when the file is complete.
    bool finishWriting();

    Status status() const override;
    // Stops writing; the unfinished file is left for its owner to delete.
    void cancelWriting() override;
    const PlatformError* error() const override;

    // Input number `input` (inputs count from 0 in the order they were added).
    bool isReadyForMoreMediaData(int input) const;
    // Takes the sample; false when it could not be written (the status then tells why).
    bool append(int input, PassthroughSample sample) noexcept;
    void markAsFinished(int input);
    // The input's display transform (the identity unless set); set before writing starts.
    void setTransform(int input, const AffineTransform& transform);
    void requestMediaDataWhenReady(int input, const std::shared_ptr<SerialQueue>& queue, std::function<void()> block);

private:
    struct State;
    PassthroughWriter();
    std::shared_ptr<State> state_;
};

} // namespace VideoCore
