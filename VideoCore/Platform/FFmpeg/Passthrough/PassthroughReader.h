#pragma once

#include "VideoCore/Platform/FFmpeg/Passthrough/PassthroughSample.h"
#include "VideoCore/Platform/FFmpeg/Passthrough/PassthroughTrackFormat.h"
#include "VideoCore/Platform/FFmpeg/Read/MediaAsset.h"
#include "VideoCore/Platform/Media/AssetReader.h"
#include "VideoCore/Platform/Media/AssetReaderOutput.h"

#include <memory>
#include <optional>

namespace VideoCore {

// Reads the compressed samples of chosen tracks of a media file, each track through an output of
// its own, reading the file once from front to back. A sample that the file holds for another
// output waits in that output's queue; samples of tracks without an output are skipped unread.
//
// A reader that cannot finish the file has failed: an I/O error, a damaged sample, or a file that
// ends before the last sample its index lists makes the status `failed`, never `completed`.
// Once reading has started, the reader and its outputs are used from one thread at a time.
class PassthroughReader : public AssetReader, public std::enable_shared_from_this<PassthroughReader> {
public:
    // A reader of the opened asset's file; it reads through the asset's demuxer, which no one else
    // may use from then on.
    static std::shared_ptr<PassthroughReader> create(std::shared_ptr<MediaAsset> asset);
    ~PassthroughReader() override;
    PassthroughReader(const PassthroughReader&) = delete;
    PassthroughReader& operator=(const PassthroughReader&) = delete;

    // The format of the file's stream number `streamIndex`; absent for a number the file lacks.
    std::optional<PassthroughTrackFormat> formatDescription(int streamIndex) const;

    // Outputs are added before reading starts, at most one per stream.
    bool canAddOutput(int streamIndex) const;
    // Throws PlatformError when the output cannot be added.
    std::shared_ptr<AssetReaderOutput> addOutput(int streamIndex);

    bool startReading();
    // Output number `output`'s next sample in decoding order (outputs count from 0 in the order
    // they were added); absent at the end of its track, after a failure and after cancelReading().
    std::optional<PassthroughSample> copyNextSample(int output) noexcept;

    Status status() const override;
    void cancelReading() override;
    const PlatformError* error() const override;

private:
    struct State;
    PassthroughReader();
    std::unique_ptr<State> state_;
};

} // namespace VideoCore
