#pragma once

#include "VideoCore/Platform/PassthroughSample.h"
#include "VideoCore/Platform/PassthroughTrackFormat.h"
#include "VideoCore/Platform/PlatformError.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace VideoCore {

// Reads the compressed samples of chosen tracks of a media file, each track through an output of
// its own, reading the file once from front to back. A sample that the file holds for another
// output waits in that output's queue; samples of tracks without an output are skipped unread.
//
// A reader that cannot finish the file has failed: an I/O error, a damaged sample, or a file that
// ends before the last sample its index lists makes the status `failed`, never `completed`.
// One reader serves one pass; its functions are called from one thread at a time.
class PassthroughReader {
public:
    enum class Status { unknown, reading, completed, failed, cancelled };

    // Opens the file and reads its header. Throws PlatformError when it is not a readable media file.
    explicit PassthroughReader(const std::filesystem::path& url);
    ~PassthroughReader();
    PassthroughReader(const PassthroughReader&) = delete;
    PassthroughReader& operator=(const PassthroughReader&) = delete;

    // The format of the file's stream number `streamIndex`; absent for a number the file does not have.
    std::optional<PassthroughTrackFormat> formatDescription(int streamIndex) const;

    // Outputs are added before reading starts, at most one per track.
    bool canAddOutput(int streamIndex) const;
    // Returns the output's index (0, 1, ... in the order of adding).
    int addOutput(int streamIndex);

    bool startReading();
    // The output's next sample in decoding order; absent at the end of its track, after a failure
    // and after cancelReading().
    std::optional<PassthroughSample> copyNextSample(int output);
    void cancelReading();

    Status status() const noexcept;
    // Why reading failed; null unless the status is `failed`.
    const PlatformError* error() const noexcept;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace VideoCore
