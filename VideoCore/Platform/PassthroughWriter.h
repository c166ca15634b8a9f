#pragma once

#include "VideoCore/Models/VideoContainerFormat.h"
#include "VideoCore/Platform/PassthroughSample.h"
#include "VideoCore/Platform/PassthroughTrackFormat.h"
#include "VideoCore/Platform/PlatformError.h"

#include <filesystem>
#include <memory>

namespace VideoCore {

// Writes compressed samples unchanged into a new MPEG-4 or QuickTime file, one input per track,
// each set up from the source track's format (codec parameters, codec tag, display matrix).
// Samples keep their source time stamps: the session starts at time zero.
//
// An input is ready for more samples unless it has run more than a second ahead of the slowest
// unfinished input, so that the muxer interleaves from a short buffer however the tracks are fed.
// One writer serves one pass; its functions are called from one thread at a time.
class PassthroughWriter {
public:
    enum class Status { unknown, writing, completed, failed, cancelled };

    // Sets up a writer for a new file at `url` (the file is written from startWriting() on).
    // Throws PlatformError when the container cannot be written.
    PassthroughWriter(std::filesystem::path url, VideoContainerFormat container);
    ~PassthroughWriter();
    PassthroughWriter(const PassthroughWriter&) = delete;
    PassthroughWriter& operator=(const PassthroughWriter&) = delete;

    // Whether the container stores these samples as they are (only before writing starts).
    bool canAddInput(const PassthroughTrackFormat& format) const;
    // Returns the input's index (0, 1, ... in the order of adding).
    int addInput(const PassthroughTrackFormat& format);

    // Moves the movie header in front of the samples once the file is complete.
    void setShouldOptimizeForNetworkUse(bool optimize) noexcept;

    bool startWriting();
    bool isReadyForMoreMediaData(int input) const noexcept;
    // Takes the sample; false when it could not be written (the status then tells why).
    bool append(int input, PassthroughSample sample);
    void markAsFinished(int input) noexcept;
    // Writes the movie header and closes the file; true when the file is complete.
    bool finishWriting();
    // Stops writing; the unfinished file is left for its owner to delete.
    void cancelWriting() noexcept;

    Status status() const noexcept;
    // Why writing failed; null unless the status is `failed`.
    const PlatformError* error() const noexcept;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace VideoCore
