#pragma once

#include "VideoCore/Platform/AssetReaderOutput.h"
#include "VideoCore/Platform/ReaderState.h"

#include <memory>

namespace VideoCore {

// A reader output that decodes its track itself. A failure of any kind fails the whole reader
// (never just ends the track), and the end of the track is reported to the reader once.
class DecodedTrackOutput : public AssetReaderOutput {
public:
    explicit DecodedTrackOutput(std::shared_ptr<ReaderState> state) : state_(std::move(state)) {}

    // Positions the track at the reader's start; throws PlatformError.
    virtual void start() = 0;

    std::unique_ptr<MediaSample> copyNextSampleBuffer() noexcept final {
        if (ended_ || state_->status() != AssetReader::Status::reading) return nullptr;
        try {
            auto sample = nextSample();
            if (!sample) {
                ended_ = true;
                state_->outputEnded();
            }
            return sample;
        } catch (const PlatformError& error) {
            state_->fail(error);
        } catch (const std::exception& error) {
            state_->fail(PlatformError(error.what(), "Tamsio", -1));
        }
        return nullptr;
    }

protected:
    // The next sample, or null at the end of the track; throws on every failure.
    virtual std::unique_ptr<MediaSample> nextSample() = 0;

private:
    std::shared_ptr<ReaderState> state_;
    bool ended_ = false;
};

} // namespace VideoCore
