#pragma once

#include "VideoCore/Models/MetadataItem.h"
#include "VideoCore/Platform/Media/SampleFramePainter.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace VideoCore {

// Writes a sample movie: a QuickTime file with an H.264 track of frames drawn from layouts and an
// optional AAC track fed with 16-bit PCM. Used like an asset writer: add the inputs, start, append,
// mark each input finished, finish. Appends never throw; the first failure puts the writer into the
// failed state, later appends are ignored, and error() tells what went wrong.
class SampleVideoWriter {
public:
    struct VideoSettings {
        int width = 0;
        int height = 0;
        int fps = 0; // also the time scale of the frame times
        std::int64_t averageBitRate = 0;
        int maxKeyFrameInterval = 0;
        bool rotatePortrait90 = false; // a display transform only; frames stay width x height
    };
    struct AudioSettings {
        int channels = 0; // 1 or 2
        int sampleRate = 0;
        std::int64_t bitRate = 0;
    };

    // Opens `url` for writing as a QuickTime movie. Throws PlatformError when that fails.
    explicit SampleVideoWriter(const std::filesystem::path& url);
    ~SampleVideoWriter();
    SampleVideoWriter(const SampleVideoWriter&) = delete;
    SampleVideoWriter& operator=(const SampleVideoWriter&) = delete;

    // The movie's metadata items, written in this order so that a re-inspection reads them back.
    void setMetadata(const std::vector<MetadataItem>& items);

    // Each returns false when the encoder cannot be set up with these settings. The video's
    // frames are drawn by `painter`, a picture of the settings' width and height.
    bool addVideoInput(const VideoSettings& settings, std::unique_ptr<SampleFramePainter> painter);
    bool addAudioInput(const AudioSettings& settings);

    // Writes the header; false when that fails (error() then says why).
    bool startWriting();

    // Draws and encodes frame `frameIndex`, shown at frameIndex / fps seconds.
    void appendVideoFrame(std::int64_t frameIndex, const SampleFrameLayout& layout);
    // Encodes interleaved samples starting at sample frame `startFrame`. Every chunk but the last
    // holds exactly audioChunkFrames() sample frames.
    void appendAudioSamples(std::int64_t startFrame, std::span<const std::int16_t> interleaved);
    int audioChunkFrames() const;

    void markVideoFinished();
    void markAudioFinished();

    // Writes the trailer; true when the whole movie was written.
    bool finishWriting();

    bool hasFailed() const;
    const std::optional<std::string>& error() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace VideoCore
