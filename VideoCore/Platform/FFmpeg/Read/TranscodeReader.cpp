#include "VideoCore/Platform/FFmpeg/Read/TranscodeReader.h"

#include "VideoCore/Platform/FFmpeg/Compose/AudioMixOutput.h"
#include "VideoCore/Platform/FFmpeg/Compose/VideoCompositionOutput.h"
#include "VideoCore/Platform/FFmpeg/FFmpegLogging.h"
#include "VideoCore/Platform/FFmpeg/Read/ReaderState.h"


#include <system_error>

namespace VideoCore {

namespace {

// Samples each output decodes ahead of the pass. Two composed pictures keep the encoder fed
// through the decoder's uneven pace (a key frame, a burst of reordered frames); more only hold
// memory (3 MB a 1080p picture) without making the pass faster. Sound frames are small and the
// writer lets one track run up to a second ahead of the other, so the sound keeps most of a
// second ready.
constexpr std::size_t videoReadAhead = 2;
constexpr std::size_t audioReadAhead = 32;

} // namespace

TranscodeReader::TranscodeReader(std::filesystem::path url)
    : url_(std::move(url)), state_(std::make_shared<ReaderState>()) {
    silenceFFmpegLogging();
}

TranscodeReader::~TranscodeReader() = default;

void TranscodeReader::setTimeRange(TimeRange range) { timeRange_ = range; }

std::shared_ptr<AssetReaderOutput> TranscodeReader::addVideoCompositionOutput(int streamIndex,
                                                                              const VideoCompositionSettings& settings) {
    if (state_->status() != Status::unknown || settings.renderWidth < 2 || settings.renderHeight < 2 ||
        settings.frameRate <= 0)
        return nullptr;
    try {
        auto output = std::make_shared<DecodedTrackOutput>(
            state_, std::make_unique<VideoCompositionOutput>(url_, streamIndex, settings, timeRange_),
            videoReadAhead);
        outputs_.push_back(output);
        state_->registerOutput();
        return output;
    } catch (const PlatformError&) {
        return nullptr;
    }
}

std::shared_ptr<AssetReaderOutput> TranscodeReader::addAudioMixOutput(int streamIndex, int sampleRate, int channels) {
    if (state_->status() != Status::unknown || sampleRate <= 0 || (channels != 1 && channels != 2)) return nullptr;
    try {
        auto output = std::make_shared<DecodedTrackOutput>(
            state_, std::make_unique<AudioMixOutput>(url_, streamIndex, sampleRate, channels, timeRange_),
            audioReadAhead);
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
        state_->fail(error);
        return false;
    }
    state_->start();
    try {
        for (auto& output : outputs_) output->beginReadingAhead();
    } catch (const std::system_error& error) {
        state_->fail(PlatformError(error.what(), "Tamsio", error.code().value()));
        return false;
    }
    return true;
}

AssetReader::Status TranscodeReader::status() const { return state_->status(); }

void TranscodeReader::cancelReading() { state_->cancel(); }

const PlatformError* TranscodeReader::error() const { return state_->error(); }

} // namespace VideoCore
