/*
 * Assembles a transcoding reader from per-track outputs that share one ReaderState. Outputs may be
 * added only while that state is still unknown. startReading starts each output in order and then
 * marks the state started. Status, cancellation and errors all pass through the shared state, and
 * a failed output construction returns null rather than throwing.
 */
#include "VideoCore/Platform/TranscodeReader.h"

#include "VideoCore/Platform/AudioMixOutput.h"
#include "VideoCore/Platform/LibraryLogging.h"
#include "VideoCore/Platform/ReaderState.h"
#include "VideoCore/Platform/VideoCompositionOutput.h"


namespace VideoCore {

TranscodeReader::TranscodeReader(std::filesystem::path url)
    : url_(std::move(url)), state_(std::make_shared<ReaderState>()) {
    silenceLibraryLogging();
}

TranscodeReader::~TranscodeReader() = default;

void TranscodeReader::setTimeRange(TimeRange range) { timeRange_ = range; }

std::shared_ptr<AssetReaderOutput> TranscodeReader::addVideoCompositionOutput(int streamIndex,
                                                                              const VideoCompositionSettings& settings) {
    // Render sides below 2 pixels or a non-positive frame rate are turned away before any decoder
    // is built.
    if (state_->status() != Status::unknown || settings.renderWidth < 2 || settings.renderHeight < 2 ||
        settings.frameRate <= 0)
        return nullptr;
    try {
        auto output = std::make_shared<VideoCompositionOutput>(state_, url_, streamIndex, settings, timeRange_);
        outputs_.push_back(output);
        // Registered only after the output was built and kept, so a construction that throws
        // leaves the state untouched.
        state_->registerOutput();
        return output;
    } catch (const PlatformError&) {
        return nullptr;
    }
}

std::shared_ptr<AssetReaderOutput> TranscodeReader::addAudioMixOutput(int streamIndex, int sampleRate, int channels) {
    if (state_->status() != Status::unknown || sampleRate <= 0 || (channels != 1 && channels != 2)) return nullptr;
    try {
        auto output = std::make_shared<AudioMixOutput>(state_, url_, streamIndex, sampleRate, channels, timeRange_);
        outputs_.push_back(output);
        state_->registerOutput();
        return output;
    } catch (const PlatformError&) {
        return nullptr;
    }
}

bool TranscodeReader::startReading() {
    if (state_->status() != Status::unknown) return false;
    try {
        for (auto& output : outputs_) output->start();
    } catch (const PlatformError& error) {
        // The first output to throw stops the loop, and its error is recorded in the shared state
        // instead of being thrown.
        state_->fail(error);
        return false;
    }
    state_->start();
    return true;
}

AssetReader::Status TranscodeReader::status() const { return state_->status(); }

void TranscodeReader::cancelReading() { state_->cancel(); }

const PlatformError* TranscodeReader::error() const { return state_->error(); }

} // namespace VideoCore
