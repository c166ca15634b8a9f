#include "TamsioMac/App/EngineRequests.h"

#include "TamsioMac/Models/AppStrings.h"
#include "VideoCore/Platform/System/SourceFile.h"
#include "VideoCore/Support/NumberFormat.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

namespace TamsioMac {

using VideoCore::ArchiveQualityPreset;
using VideoCore::AudioCompressionPreset;
using VideoCore::CompressionMode;
using VideoCore::CompressionRequest;
using VideoCore::ImageOutputFormat;
using VideoCore::MetadataPolicy;
using VideoCore::PDFCompressionPreset;
using VideoCore::TargetSizePreset;
using VideoCore::VideoCodecChoice;
using VideoCore::VideoContainerFormat;
using VideoCore::VideoResolutionCap;

namespace {

const QString separator = QStringLiteral(" \u00B7 ");

MetadataPolicy settingsPolicy(const RequestSettings& settings) {
    return settings.stripGPSOnShare ? MetadataPolicy::stripLocationOnly : MetadataPolicy::preserveTimeline;
}

// The custom target in megabytes, kept within 1 ... 500.
double customMegabytes(const RequestSettings& settings) {
    return settings.customTargetMB < 500 ? std::max(settings.customTargetMB, 1.0) : 500.0;
}

CompressionRequest encode(CompressionMode mode, VideoCodecChoice codec, VideoContainerFormat container,
                          VideoResolutionCap cap, bool highFrameRate, MetadataPolicy policy, bool reject) {
    return CompressionRequest{mode, codec, container, cap, highFrameRate, policy, reject, std::nullopt};
}

} // namespace

std::int64_t targetModeBytes(const RequestSettings& settings) {
    switch (settings.targetMBPick) {
    case MacTargetMBQuickPick::githubDiscord10: return 10'000'000;
    case MacTargetMBQuickPick::email25: return 25'000'000;
    case MacTargetMBQuickPick::slack50: return 50'000'000;
    case MacTargetMBQuickPick::custom: return static_cast<std::int64_t>(customMegabytes(settings) * 1'000'000);
    }
    return 10'000'000;
}

VideoJob buildVideoJob(const CompressionTaskItem& item, const RequestSettings& s) {
    const MetadataPolicy policy = settingsPolicy(s);
    VideoJob job;
    job.policy = policy;
    job.fallbackCodec = s.videoCodec;
    const auto convert = [&](QuickReprocessAction applied) {
        job.appliedAction = applied;
        return job;
    };
    const auto compress = [&](CompressionRequest request, std::optional<QuickReprocessAction> applied) {
        job.request = request;
        job.appliedAction = applied;
        return job;
    };
    using QA = QuickReprocessAction;
    if (const auto& quick = item.overrideQuickAction) {
        if (const auto* target = quick->as<QA::VideoTargetMB>())
            return compress(encode(CompressionMode::targetSize(TargetSizePreset::custom(target->megabytes)), s.videoCodec,
                                   VideoContainerFormat::mp4, VideoResolutionCap::automatic, false, policy, false),
                            *quick);
        if (const auto* codec = quick->as<QA::VideoCodec>())
            return compress(encode(CompressionMode::archive(s.archivePreset), codec->codec, VideoContainerFormat::mp4,
                                   s.resolutionCap, s.preserve60FPS, policy, false),
                            *quick);
        if (quick->as<QA::VideoLosslessMP4>()) return convert(*quick);
    }
    if (const auto zone = item.overrideDropPreset) {
        switch (*zone) {
        case DropPresetZone::fit10MB:
            return compress(encode(CompressionMode::targetSize(TargetSizePreset::discord10MB()), s.videoCodec,
                                   VideoContainerFormat::mp4, VideoResolutionCap::automatic, false, policy, false),
                            QA::videoTargetMB(10));
        case DropPresetZone::movToMP4: return convert(QA::videoLosslessMP4());
        case DropPresetZone::smartShrink:
            return compress(encode(CompressionMode::archive(ArchiveQualityPreset::balanced), VideoCodecChoice::hevc,
                                   VideoContainerFormat::mp4, VideoResolutionCap::hd1080p, s.preserve60FPS, policy, true),
                            QA::videoCodec(VideoCodecChoice::hevc));
        case DropPresetZone::downscale50:
            return compress(encode(CompressionMode::archive(ArchiveQualityPreset::maxSpace), s.videoCodec,
                                   VideoContainerFormat::mp4, VideoResolutionCap::hd720p, false, policy, false),
                            QA::videoTargetMB(5));
        }
    }
    switch (s.universalMode) {
    case UniversalVeskMode::smartVesk: {
        const QString extension = QFileInfo(item.sourceURL.path()).suffix().toLower();
        if (s.preferLosslessMOVRemux && extension == QLatin1String("mov")) return convert(QA::videoLosslessMP4());
        return compress(encode(CompressionMode::archive(s.archivePreset), s.videoCodec, VideoContainerFormat::mp4,
                               s.resolutionCap, s.preserve60FPS, policy, true),
                        s.videoCodec == VideoCodecChoice::hevc ? QA::videoCodec(VideoCodecChoice::hevc)
                                                               : QA::videoLosslessMP4());
    }
    case UniversalVeskMode::targetMB: {
        TargetSizePreset target = TargetSizePreset::discord10MB();
        double megabytes = 10;
        switch (s.targetMBPick) {
        case MacTargetMBQuickPick::githubDiscord10: break;
        case MacTargetMBQuickPick::email25:
            target = TargetSizePreset::email25MB();
            megabytes = 25;
            break;
        case MacTargetMBQuickPick::slack50:
            target = TargetSizePreset::custom(50);
            megabytes = 50;
            break;
        case MacTargetMBQuickPick::custom:
            megabytes = customMegabytes(s);
            target = TargetSizePreset::custom(megabytes);
            break;
        }
        std::optional<QuickReprocessAction> applied;
        if (megabytes <= 5.5) applied = QA::videoTargetMB(5);
        else if (megabytes <= 10.5) applied = QA::videoTargetMB(10);
        return compress(encode(CompressionMode::targetSize(target), s.videoCodec, VideoContainerFormat::mp4,
                               s.resolutionCap, s.preserve60FPS, policy, false),
                        applied);
    }
    case UniversalVeskMode::highQualityArchive:
        return compress(encode(CompressionMode::archive(ArchiveQualityPreset::highQuality), VideoCodecChoice::hevc,
                               VideoContainerFormat::mov, VideoResolutionCap::original, true,
                               MetadataPolicy::preserveTimeline, true),
                        QA::videoCodec(VideoCodecChoice::hevc));
    }
    return job;
}

AudioCompressionPreset audioPresetFor(const CompressionTaskItem& item, const RequestSettings& settings) {
    if (item.overrideQuickAction)
        if (const auto* preset = item.overrideQuickAction->as<QuickReprocessAction::AudioPreset>()) return preset->preset;
    if (item.overrideDropPreset == DropPresetZone::downscale50) return AudioCompressionPreset::voiceCompact;
    if (settings.universalMode == UniversalVeskMode::highQualityArchive) return AudioCompressionPreset::highQuality;
    return settings.audioPreset;
}

VideoCore::AudioCompressionRequest buildAudioRequest(const CompressionTaskItem& item, const RequestSettings& settings,
                                                     std::optional<AudioCompressionPreset> presetOverride) {
    std::optional<std::int64_t> target;
    if (item.overrideDropPreset == DropPresetZone::fit10MB) target = 10'000'000;
    else if (settings.universalMode == UniversalVeskMode::targetMB) target = targetModeBytes(settings);
    return {presetOverride.value_or(settings.audioPreset), target, !item.overrideQuickAction.has_value()};
}

ImageJob buildImageRequest(const CompressionTaskItem& item, const RequestSettings& s) {
    ImageJob job{{s.universalMode == UniversalVeskMode::highQualityArchive ? VideoCore::ImageCompressionPreset::highQuality
                                                                           : s.imagePreset,
                  s.imageOutputFormat, std::nullopt, std::nullopt,
                  s.universalMode == UniversalVeskMode::targetMB ? std::optional(targetModeBytes(s)) : std::nullopt,
                  s.stripGPSOnShare, false, true},
                 std::nullopt};
    auto& request = job.request;
    if (const auto zone = item.overrideDropPreset) {
        switch (*zone) {
        case DropPresetZone::fit10MB:
            request.outputFormat = ImageOutputFormat::jpeg;
            request.targetMaxBytes = 2'000'000;
            job.appliedAction = QuickReprocessAction::imageFormat(ImageOutputFormat::jpeg);
            break;
        case DropPresetZone::movToMP4:
        case DropPresetZone::smartShrink: request.outputFormat = ImageOutputFormat::smart; break;
        case DropPresetZone::downscale50:
            request.scaleFactor = 0.5;
            request.rejectIfNotSmaller = false;
            job.appliedAction = QuickReprocessAction::imageScale(0.5);
            break;
        }
    }
    if (const auto& quick = item.overrideQuickAction) {
        request.rejectIfNotSmaller = false;
        job.appliedAction = *quick;
        if (const auto* format = quick->as<QuickReprocessAction::ImageFormat>()) request.outputFormat = format->format;
        if (const auto* scale = quick->as<QuickReprocessAction::ImageScale>()) request.scaleFactor = scale->factor;
    }
    return job;
}

VideoCore::PDFCompressionRequest buildPDFRequest(const CompressionTaskItem& item, const RequestSettings& s) {
    VideoCore::PDFCompressionRequest request(
        s.universalMode == UniversalVeskMode::highQualityArchive ? PDFCompressionPreset::highQuality : s.pdfPreset,
        s.universalMode == UniversalVeskMode::targetMB ? std::optional(targetModeBytes(s)) : std::nullopt, true);
    if (const auto zone = item.overrideDropPreset) {
        switch (*zone) {
        case DropPresetZone::fit10MB: request.targetMaxBytes = 10'000'000; break;
        case DropPresetZone::movToMP4:
        case DropPresetZone::smartShrink: request.preset = PDFCompressionPreset::balanced; break;
        case DropPresetZone::downscale50: request.preset = PDFCompressionPreset::maxSpace; break;
        }
    }
    if (item.overrideQuickAction)
        if (const auto* preset = item.overrideQuickAction->as<QuickReprocessAction::PDFPreset>()) {
            request.preset = preset->preset;
            request.targetMaxBytes = std::nullopt;
            request.rejectIfNotSmaller = false;
        }
    return request;
}

QString videoBadge(const VideoCore::CompressionResult& result) {
    const auto& warnings = result.plan.warnings;
    if (std::find(warnings.begin(), warnings.end(), "lossless_remux") != warnings.end())
        return QStringLiteral("MP4 Remux") + separator +
               QString::fromStdString(VideoCore::formatFixed(result.elapsedSeconds, 1)) + QLatin1Char('s');
    const QString codec = result.plan.codec == VideoCodecChoice::hevc ? QStringLiteral("HEVC") : QStringLiteral("H.264");
    const QString container = result.plan.container == VideoContainerFormat::mov ? QStringLiteral("MOV") : QStringLiteral("MP4");
    return codec + separator + container;
}

QString audioBadge(std::int64_t bitRateBps) {
    return QStringLiteral("M4A") + separator + QString::number(bitRateBps / 1000) + QStringLiteral(" kbps");
}

QString imageBadge(const VideoCore::ImageCompressionResult& result) {
    return QString::fromStdString(result.outputExtension).toUpper() + separator + QString::number(result.outputWidth) +
           QStringLiteral("\u00D7") + QString::number(result.outputHeight);
}

QString pdfBadge(int pageCount) { return QStringLiteral("PDF") + separator + QString::number(pageCount) + QLatin1Char('p'); }

PreparedJob prepareJob(const CompressionTaskItem& item, const RequestSettings& settings) {
    PreparedJob job;
    job.source = filePath(item.sourceURL);
    switch (item.mediaKind) {
    case MediaKind::video:
        if (item.overrideQuickAction && item.overrideQuickAction->as<QuickReprocessAction::VideoExtractM4A>()) {
            job.call = PreparedJob::Call::audio;
            job.soundOfVideo = true;
            job.audio = buildAudioRequest(item, settings, AudioCompressionPreset::balanced);
        } else {
            job.video = buildVideoJob(item, settings);
            job.call = job.video.request ? PreparedJob::Call::videoCompress : PreparedJob::Call::videoConvert;
        }
        break;
    case MediaKind::image:
        job.call = PreparedJob::Call::image;
        job.image = buildImageRequest(item, settings);
        break;
    case MediaKind::pdf:
        job.call = PreparedJob::Call::pdf;
        job.pdf = buildPDFRequest(item, settings);
        break;
    case MediaKind::audio:
        job.call = PreparedJob::Call::audio;
        job.audio = buildAudioRequest(item, settings, audioPresetFor(item, settings));
        break;
    }
    return job;
}

VideoCore::HeldSource holdJobSource(const std::filesystem::path& source) {
    return VideoCore::HeldSource(VideoCore::SourceFile::open(source, VideoCore::FinalLink::refused));
}

JobOutcome runPreparedJob(const PreparedJob& job, const EngineSet& engines, const VideoCore::ProgressCallback& onProgress,
                          const VideoCore::CancellationToken& cancellation) {
    const auto source = holdJobSource(job.source);
    switch (job.call) {
    case PreparedJob::Call::videoCompress:
    case PreparedJob::Call::videoConvert: {
        const auto result =
            job.call == PreparedJob::Call::videoCompress
                ? engines.video.compress(job.source, *job.video.request, onProgress, cancellation)
                : engines.video.convertToMP4(job.source, job.video.policy, job.video.fallbackCodec, onProgress,
                                             cancellation);
        return {result.outputURL, result.compressedSizeBytes, result.elapsedSeconds, videoBadge(result),
                job.video.appliedAction, result.hadGPSInSource, result.hadGPSInSource && !result.hasGPSInOutput};
    }
    case PreparedJob::Call::audio: {
        const auto result = engines.audio.compress(job.source, *job.audio, onProgress);
        const auto applied = job.soundOfVideo ? QuickReprocessAction::videoExtractM4A()
                                              : QuickReprocessAction::audioPreset(job.audio->preset);
        return {result.outputURL, result.compressedSizeBytes, result.elapsedSeconds, audioBadge(result.bitRateBps),
                applied, false, false};
    }
    case PreparedJob::Call::image: {
        const auto result = engines.image.compress(job.source, job.image->request);
        auto applied = job.image->appliedAction;
        if (!applied) {
            const auto& extension = result.outputExtension;
            applied = QuickReprocessAction::imageFormat(extension == "jpg"    ? ImageOutputFormat::jpeg
                                                        : extension == "heic" ? ImageOutputFormat::heic
                                                                              : ImageOutputFormat::png);
        }
        return {result.outputURL, result.compressedSizeBytes, result.elapsedSeconds, imageBadge(result), applied,
                result.hadGPSInSource, result.hadGPSInSource && !result.hasGPSInOutput};
    }
    case PreparedJob::Call::pdf: {
        const auto result = engines.pdf.compress(job.source, *job.pdf, onProgress);
        return {result.outputURL, result.compressedSizeBytes, result.elapsedSeconds, pdfBadge(result.pageCount),
                QuickReprocessAction::pdfPreset(job.pdf->preset), false, false};
    }
    }
    throw std::logic_error("unknown job");
}

QString failureDescription(const std::exception& error, const std::filesystem::path& source) {
    const QString asGiven = QString::fromUtf8(error.what());
    const auto* platform = dynamic_cast<const VideoCore::PlatformError*>(&error);
    if (!platform) return asGiven;
    // The engine writes a failure about the source as "<path>: <problem>"; anything else (the
    // temporary output, a full disk) is not the source's fault and keeps its words.
    const std::string prefix = VideoCore::describingSource(source, {});
    const std::string_view text = platform->what();
    if (source.empty() || !text.starts_with(prefix)) return asGiven;
    // What stands at the name instead of a file (a folder, a device, a link put there after the
    // file was taken in) is said as the source's opening put it.
    const auto* opening = dynamic_cast<const VideoCore::SourceFileError*>(&error);
    if (opening && opening->kind() == VideoCore::SourceFileError::Kind::notRegularFile)
        return QString::fromUtf8(text.substr(prefix.size()));
    // The libraries carry a system error as its negated value.
    switch (std::abs(platform->code())) {
    case ENOENT: return localized(u"failure.file_gone");
    case EACCES:
    case EPERM: return localized(u"failure.no_permission");
    // Troubles of the name itself, which the source's opening already put in words.
    case ELOOP:
    case ENAMETOOLONG: return QString::fromUtf8(text.substr(prefix.size()));
    default: return localized(u"failure.unreadable");
    }
}

std::filesystem::path filePath(const QUrl& url) { return std::filesystem::path(QFile::encodeName(url.toLocalFile()).toStdString()); }

QUrl fileURL(const std::filesystem::path& path) {
    return QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(path.string())));
}

} // namespace TamsioMac
