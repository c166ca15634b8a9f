#pragma once

#include "TamsioMac/Models/CompressionTaskItem.h"
#include "TamsioMac/Models/MacTargetMBQuickPick.h"
#include "TamsioMac/Models/UniversalVeskMode.h"
#include "VideoCore/Audio/AudioCompressionRequest.h"
#include "VideoCore/Audio/AudioCompressor.h"
#include "VideoCore/Engine/HardwareVideoCompressor.h"
#include "VideoCore/Image/ImageCompressionRequest.h"
#include "VideoCore/Image/ImageCompressor.h"
#include "VideoCore/PDF/PDFCompressionRequest.h"
#include "VideoCore/PDF/PDFCompressor.h"
#include "VideoCore/Platform/System/SourceFile.h"

#include <QString>

#include <cstdint>
#include <exception>
#include <filesystem>
#include <optional>

namespace TamsioMac {

// The settings that shape a job, read once on the GUI thread when the item starts.
struct RequestSettings {
    UniversalVeskMode universalMode = UniversalVeskMode::smartVesk;
    MacTargetMBQuickPick targetMBPick = MacTargetMBQuickPick::githubDiscord10;
    double customTargetMB = 10.0;
    VideoCore::ArchiveQualityPreset archivePreset = VideoCore::ArchiveQualityPreset::balanced;
    VideoCore::VideoCodecChoice videoCodec = VideoCore::VideoCodecChoice::h264;
    VideoCore::VideoResolutionCap resolutionCap = VideoCore::VideoResolutionCap::automatic;
    bool preserve60FPS = true;
    bool stripGPSOnShare = true;
    bool preferLosslessMOVRemux = false;
    VideoCore::ImageCompressionPreset imagePreset = VideoCore::ImageCompressionPreset::balanced;
    VideoCore::ImageOutputFormat imageOutputFormat = VideoCore::ImageOutputFormat::smart;
    VideoCore::PDFCompressionPreset pdfPreset = VideoCore::PDFCompressionPreset::balanced;
    VideoCore::AudioCompressionPreset audioPreset = VideoCore::AudioCompressionPreset::balanced;
};

// The size target of the target-size mode for images, PDFs and audio, in bytes.
std::int64_t targetModeBytes(const RequestSettings& settings);

// A video job: either an encode with `request`, or the conversion to MP4 with `policy` and the
// codec setting as the fallback.
struct VideoJob {
    std::optional<VideoCore::CompressionRequest> request; // none for the conversion
    VideoCore::MetadataPolicy policy = VideoCore::MetadataPolicy::stripLocationOnly;
    VideoCore::VideoCodecChoice fallbackCodec = VideoCore::VideoCodecChoice::h264;
    std::optional<QuickReprocessAction> appliedAction;
};
VideoJob buildVideoJob(const CompressionTaskItem& item, const RequestSettings& settings);

// The preset an audio item runs with: quick action, then drop zone, then mode, then the setting.
VideoCore::AudioCompressionPreset audioPresetFor(const CompressionTaskItem& item, const RequestSettings& settings);
VideoCore::AudioCompressionRequest buildAudioRequest(const CompressionTaskItem& item, const RequestSettings& settings,
                                                     std::optional<VideoCore::AudioCompressionPreset> presetOverride);

struct ImageJob {
    VideoCore::ImageCompressionRequest request;
    std::optional<QuickReprocessAction> appliedAction;
};
ImageJob buildImageRequest(const CompressionTaskItem& item, const RequestSettings& settings);

VideoCore::PDFCompressionRequest buildPDFRequest(const CompressionTaskItem& item, const RequestSettings& settings);

// Badges shown on a finished item: "HEVC · MP4", "MP4 Remux · 0.4s", "JPG · 2560×1600", "PDF · 12p",
// "M4A · 128 kbps".
QString videoBadge(const VideoCore::CompressionResult& result);
QString audioBadge(std::int64_t bitRateBps);
QString imageBadge(const VideoCore::ImageCompressionResult& result);
QString pdfBadge(int pageCount);

// One item's job, fully decided on the GUI thread and then run elsewhere.
struct PreparedJob {
    enum class Call { videoCompress, videoConvert, audio, image, pdf };
    Call call = Call::image;
    std::filesystem::path source;
    VideoJob video;
    std::optional<VideoCore::AudioCompressionRequest> audio;
    bool soundOfVideo = false;
    std::optional<ImageJob> image;
    std::optional<VideoCore::PDFCompressionRequest> pdf;
};
PreparedJob prepareJob(const CompressionTaskItem& item, const RequestSettings& settings);

// What a successful job hands to the completion, besides the placed output.
struct JobOutcome {
    std::filesystem::path output;
    std::int64_t compressedBytes = 0;
    double elapsedSeconds = 0;
    QString badge;
    std::optional<QuickReprocessAction> appliedAction;
    bool hadGPS = false;
    bool strippedGPS = false;
};

// The engine values a job runs on; plain values without state, copied into each job.
struct EngineSet {
    VideoCore::HardwareVideoCompressor video;
    VideoCore::ImageCompressor image;
    VideoCore::PDFCompressor pdf;
    VideoCore::AudioCompressor audio;
};

// A job's source, opened when the job starts and held until it ends, so that every pass reads
// the file that stood at the name then. Sources come from folders that others may write to: the
// name itself is never followed as a link, and only a regular file opens. Throws
// SourceFileError saying what stands there instead.
VideoCore::HeldSource holdJobSource(const std::filesystem::path& source);

// Runs the job on the calling thread, its source held (holdJobSource). Throws whatever the engine
// throws. Image jobs report no progress; the cancellation reaches video jobs only.
JobOutcome runPreparedJob(const PreparedJob& job, const EngineSet& engines,
                          const VideoCore::ProgressCallback& onProgress,
                          const VideoCore::CancellationToken& cancellation);

// What a failed job says of `error` on its card or in the banner. A platform failure about the
// source itself reaches here as the library's text after the whole path; the card already names
// the file, so it says what a person can do something about instead: the file is gone, may not be
// read, or is damaged or of a format that cannot be read. Every other error keeps its own text.
QString failureDescription(const std::exception& error, const std::filesystem::path& source);

std::filesystem::path filePath(const QUrl& url);
QUrl fileURL(const std::filesystem::path& path);

} // namespace TamsioMac
