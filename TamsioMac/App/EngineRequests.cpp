/*
 * Turns a queued item and the current settings into the engine call that handles it, runs that
 * call, and words the result and its failures for the window. Video, audio, image and PDF requests
 * are chosen by tables of rules tried in order of precedence: the item's quick action first, then
 * its drop zone, then the universal mode. Each row reads fixed values or values taken from the
 * item and the settings. prepareJob picks the builder by media kind and records which engine call
 * to make; runPreparedJob holds the source, calls the matching engine and packs the output, a
 * badge and the quick action that reproduces the result into a JobOutcome. failureDescription
 * turns an engine error about the source into a short localized message.
 */
#include "TamsioMac/App/EngineRequests.h"

#include "TamsioMac/Models/AppStrings.h"
#include "VideoCore/Platform/System/SourceFile.h"
#include "VideoCore/Support/NumberFormat.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <concepts>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <variant>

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

// Joins the parts of every badge, as in "HEVC · MP4".
const QString separator = QStringLiteral(" \u00B7 ");

using QA = QuickReprocessAction;

// What a rule reads: the item and the settings as they stand when the item starts.
struct RuleInputs {
    // Held by reference only: each builder makes one on its stack for the length of its call, so
    // it never outlives the item and the settings.
    const CompressionTaskItem& item;
    const RequestSettings& settings;
};

// One cell of a rule table: a fixed value, or a value read from the item and the settings where
// the table names a setting, the metadata policy or a quick action's payload. A row's empty cells
// belong to another call and are never read.
template <class T>
class Cell {
public:
    using Reader = T (*)(const RuleInputs&);
    // An empty cell holds monostate; calling it makes std::get throw std::bad_variant_access, so a
    // row may leave a cell empty only when its call never reads that cell.
    Cell() = default;
    Cell(Reader read) : value_(std::in_place_type<Reader>, read) {}
    // Any value convertible to T is stored as T, so a row can name `false`, an enumerator or a
    // preset directly.
    template <std::convertible_to<T> U>
    Cell(U&& fixed) : value_(std::in_place_type<T>, std::forward<U>(fixed)) {}

    T operator()(const RuleInputs& in) const {
        // A reader runs on each call, so a cell such as `codecSetting` gives the settings as they
        // are when the item starts, not as they were when the table was built.
        if (const auto* read = std::get_if<Reader>(&value_)) return (*read)(in);
        return std::get<T>(value_);
    }

private:
    // The alternative that is active records which constructor built the cell.
    std::variant<std::monostate, T, Reader> value_;
};

// The first row whose `when` holds; the rows of every table cover every item and setting.
template <class Rule, std::size_t count>
const Rule& firstMatching(const Rule (&rules)[count], const RuleInputs& in) {
    // Rows are tried top to bottom, so an earlier row wins: a quick action beats a drop zone,
    // which beats the mode.
    for (const Rule& rule : rules)
        if (rule.when(in)) return rule;
    // Reached only when a table has no row for some case, such as a mode with no row in
    // videoRules; the audio tables end in `always` and cannot get here.
    throw std::logic_error("no request rule matches");
}

// The conditions of the tables' "when" column, in the order of precedence: the quick action, the
// drop zone, the mode.
template <class Action>
bool quickAction(const RuleInputs& in) {
    // `as<Action>()` gives a pointer that is null when the item carries another kind of action; an
    // item with no action never matches.
    return in.item.overrideQuickAction && in.item.overrideQuickAction->as<Action>();
}
template <DropPresetZone zone>
bool dropZone(const RuleInputs& in) {
    // An item with no drop zone is an empty optional, which compares unequal to every zone.
    return in.item.overrideDropPreset == zone;
}
template <UniversalVeskMode mode>
bool inMode(const RuleInputs& in) {
    return in.settings.universalMode == mode;
}
// Ends a table so its last row catches whatever the earlier rows did not.
bool always(const RuleInputs&) { return true; }

// Placed before the plain smart-mode row, so a .mov in any letter case ("MOV", "Mov") is rewrapped
// instead of re-encoded when the setting asks for it.
bool smartModeRemuxOfMOV(const RuleInputs& in) {
    return inMode<UniversalVeskMode::smartVesk>(in) && in.settings.preferLosslessMOVRemux &&
           QFileInfo(in.item.sourceURL.path()).suffix().toLower() == QLatin1String("mov");
}

MetadataPolicy settingsPolicy(const RequestSettings& settings) {
    // The policy that every row uses unless it fixes its own: location is stripped only when the
    // share setting asks for it.
    return settings.stripGPSOnShare ? MetadataPolicy::stripLocationOnly : MetadataPolicy::preserveTimeline;
}

// The target of the target-size mode by `targetMBPick`, with its size in megabytes; a custom
// target is kept within 1 ... 500.
struct PickedTarget {
    TargetSizePreset preset;
    // Decimal megabytes, used both for byte targets and for choosing the quick action reported
    // with the result.
    double megabytes;
};
PickedTarget pickedTarget(const RequestSettings& settings) {
    switch (settings.targetMBPick) {
    case MacTargetMBQuickPick::githubDiscord10: return {TargetSizePreset::discord10MB(), 10};
    case MacTargetMBQuickPick::email25: return {TargetSizePreset::email25MB(), 25};
    // There is no named preset for 50, so the custom preset carries it.
    case MacTargetMBQuickPick::slack50: return {TargetSizePreset::custom(50), 50};
    case MacTargetMBQuickPick::custom: {
        const double custom = settings.customTargetMB;
        // The custom size is clamped: 0.2 becomes 1, 800 becomes 500, 42.5 stays; a NaN fails
        // `custom < 500` and so becomes 500.
        const double megabytes = custom < 500 ? std::max(custom, 1.0) : 500.0;
        return {TargetSizePreset::custom(megabytes), megabytes};
    }
    }
    // Reached only for a value outside the enumerators, which falls back to the 10 MB target.
    return {TargetSizePreset::discord10MB(), 10};
}

// The values the tables' cells read.
VideoCodecChoice codecSetting(const RuleInputs& in) { return in.settings.videoCodec; }
VideoResolutionCap capSetting(const RuleInputs& in) { return in.settings.resolutionCap; }
bool preserve60FPS(const RuleInputs& in) { return in.settings.preserve60FPS; }
MetadataPolicy policy(const RuleInputs& in) { return settingsPolicy(in.settings); }
CompressionMode archiveSetting(const RuleInputs& in) { return CompressionMode::archive(in.settings.archivePreset); }
CompressionMode targetOfPick(const RuleInputs& in) { return CompressionMode::targetSize(pickedTarget(in.settings).preset); }
// Reads the payload without checking it, so it may fill only a row whose `when` already requires a
// VideoTargetMB action; codecOfQuickAction and audioPresetOfQuickAction keep the same rule for
// their kinds.
CompressionMode targetOfQuickAction(const RuleInputs& in) {
    return CompressionMode::targetSize(TargetSizePreset::custom(in.item.overrideQuickAction->as<QA::VideoTargetMB>()->megabytes));
}
VideoCodecChoice codecOfQuickAction(const RuleInputs& in) {
    return in.item.overrideQuickAction->as<QA::VideoCodec>()->codec;
}
std::optional<QA> theQuickAction(const RuleInputs& in) { return in.item.overrideQuickAction; }
// What smart mode reports as applied: the HEVC codec action when HEVC is set, the lossless MP4
// action for any other codec.
std::optional<QA> hevcOrLosslessBySetting(const RuleInputs& in) {
    return in.settings.videoCodec == VideoCodecChoice::hevc ? QA::videoCodec(VideoCodecChoice::hevc) : QA::videoLosslessMP4();
}
// Reports the nearest preset action: a custom 8 MB gives the 10 MB action, 5 MB gives the 5 MB
// one, and the email pick of 25 MB gives none, because only 5 and 10 are returned here.
std::optional<QA> byTargetMegabytes(const RuleInputs& in) {
    const double megabytes = pickedTarget(in.settings).megabytes;
    if (megabytes <= 5.5) return QA::videoTargetMB(5);
    if (megabytes <= 10.5) return QA::videoTargetMB(10);
    return std::nullopt;
}
AudioCompressionPreset audioPresetOfQuickAction(const RuleInputs& in) {
    return in.item.overrideQuickAction->as<QA::AudioPreset>()->preset;
}
AudioCompressionPreset audioPresetSetting(const RuleInputs& in) { return in.settings.audioPreset; }
// Wraps targetModeBytes for the audio table; the email pick gives 25,000,000.
std::optional<std::int64_t> targetModeBytesOf(const RuleInputs& in) { return targetModeBytes(in.settings); }

// Which engine entry point a video row leads to; only `compress` reads the row's other cells.
enum class VideoCall { compress, convertToMP4 };

// A row of the video table. A conversion row fills `when`, `call` and `applied` alone: the
// conversion takes the settings' policy and codec.
struct VideoRule {
    // The row's condition; the first row whose condition holds decides the whole job.
    bool (*when)(const RuleInputs&);
    VideoCall call;
    Cell<CompressionMode> mode{};
    Cell<VideoCodecChoice> codec{};
    Cell<VideoContainerFormat> container{};
    Cell<VideoResolutionCap> resolutionCap{};
    Cell<bool> highFrameRate{};
    Cell<MetadataPolicy> metadata{};
    Cell<bool> rejectIfNotSmaller{};
    // The quick action recorded with the result, read for both kinds of call.
    Cell<std::optional<QA>> applied{};
};

// clang-format off
const VideoRule videoRules[] = {
    // 1
    {.when = quickAction<QA::VideoTargetMB>, .call = VideoCall::compress,
     .mode = targetOfQuickAction, .codec = codecSetting, .container = VideoContainerFormat::mp4,
     .resolutionCap = VideoResolutionCap::automatic, .highFrameRate = false, .metadata = policy,
     .rejectIfNotSmaller = false, .applied = theQuickAction},
    // 2
    {.when = quickAction<QA::VideoCodec>, .call = VideoCall::compress,
     .mode = archiveSetting, .codec = codecOfQuickAction, .container = VideoContainerFormat::mp4,
     .resolutionCap = capSetting, .highFrameRate = preserve60FPS, .metadata = policy,
     .rejectIfNotSmaller = false, .applied = theQuickAction},
    // 3
    {.when = quickAction<QA::VideoLosslessMP4>, .call = VideoCall::convertToMP4, .applied = theQuickAction},
    // 4
    {.when = dropZone<DropPresetZone::fit10MB>, .call = VideoCall::compress,
     .mode = CompressionMode::targetSize(TargetSizePreset::discord10MB()), .codec = codecSetting,
     .container = VideoContainerFormat::mp4, .resolutionCap = VideoResolutionCap::automatic,
     .highFrameRate = false, .metadata = policy, .rejectIfNotSmaller = false, .applied = QA::videoTargetMB(10)},
    // 5
    {.when = dropZone<DropPresetZone::movToMP4>, .call = VideoCall::convertToMP4, .applied = QA::videoLosslessMP4()},
    // 6
    {.when = dropZone<DropPresetZone::smartShrink>, .call = VideoCall::compress,
     .mode = CompressionMode::archive(ArchiveQualityPreset::balanced), .codec = VideoCodecChoice::hevc,
     .container = VideoContainerFormat::mp4, .resolutionCap = VideoResolutionCap::hd1080p,
     .highFrameRate = preserve60FPS, .metadata = policy, .rejectIfNotSmaller = true,
     .applied = QA::videoCodec(VideoCodecChoice::hevc)},
    // 7
    {.when = dropZone<DropPresetZone::downscale50>, .call = VideoCall::compress,
     .mode = CompressionMode::archive(ArchiveQualityPreset::maxSpace), .codec = codecSetting,
     .container = VideoContainerFormat::mp4, .resolutionCap = VideoResolutionCap::hd720p,
     .highFrameRate = false, .metadata = policy, .rejectIfNotSmaller = false, .applied = QA::videoTargetMB(5)},
    // 8
    {.when = smartModeRemuxOfMOV, .call = VideoCall::convertToMP4, .applied = QA::videoLosslessMP4()},
    // 9
    {.when = inMode<UniversalVeskMode::smartVesk>, .call = VideoCall::compress,
     .mode = archiveSetting, .codec = codecSetting, .container = VideoContainerFormat::mp4,
     .resolutionCap = capSetting, .highFrameRate = preserve60FPS, .metadata = policy,
     .rejectIfNotSmaller = true, .applied = hevcOrLosslessBySetting},
    // 10
    {.when = inMode<UniversalVeskMode::targetMB>, .call = VideoCall::compress,
     .mode = targetOfPick, .codec = codecSetting, .container = VideoContainerFormat::mp4,
     .resolutionCap = capSetting, .highFrameRate = preserve60FPS, .metadata = policy,
     .rejectIfNotSmaller = false, .applied = byTargetMegabytes},
    // 11: keeps location and dates whatever the settings say
    {.when = inMode<UniversalVeskMode::highQualityArchive>, .call = VideoCall::compress,
     .mode = CompressionMode::archive(ArchiveQualityPreset::highQuality), .codec = VideoCodecChoice::hevc,
     .container = VideoContainerFormat::mov, .resolutionCap = VideoResolutionCap::original,
     .highFrameRate = true, .metadata = MetadataPolicy::preserveTimeline, .rejectIfNotSmaller = true,
     .applied = QA::videoCodec(VideoCodecChoice::hevc)},
};

// The audio preset, first matching row.
struct AudioPresetRule {
    bool (*when)(const RuleInputs&);
    Cell<AudioCompressionPreset> preset;
};
// A downscale drop gets the compact voice preset even in archive mode, because zone rows come
// before mode rows.
const AudioPresetRule audioPresetRules[] = {
    {.when = quickAction<QA::AudioPreset>, .preset = audioPresetOfQuickAction},
    {.when = dropZone<DropPresetZone::downscale50>, .preset = AudioCompressionPreset::voiceCompact},
    {.when = inMode<UniversalVeskMode::highQualityArchive>, .preset = AudioCompressionPreset::highQuality},
    {.when = always, .preset = audioPresetSetting},
};

// The audio size target, first matching row.
struct AudioTargetRule {
    bool (*when)(const RuleInputs&);
    Cell<std::optional<std::int64_t>> targetMaxBytes;
};
// A 10 MB drop caps audio at 10,000,000 bytes, target mode uses the picked size, and anything else
// has no cap.
const AudioTargetRule audioTargetRules[] = {
    {.when = dropZone<DropPresetZone::fit10MB>, .targetMaxBytes = std::int64_t{10'000'000}},
    {.when = inMode<UniversalVeskMode::targetMB>, .targetMaxBytes = targetModeBytesOf},
    {.when = always, .targetMaxBytes = std::nullopt},
};

// What a drop zone changes in an image request after the settings; an empty field keeps what the
// settings gave.
struct ImageZoneRule {
    // Matched by zone alone, with no `when`; only the first row with the item's zone is used.
    DropPresetZone zone;
    std::optional<ImageOutputFormat> outputFormat{};
    std::optional<std::int64_t> targetMaxBytes{};
    std::optional<double> scaleFactor{};
    std::optional<bool> rejectIfNotSmaller{};
    std::optional<QA> applied{};
};
// A 10 MB drop aims an image at 2,000,000 bytes as JPEG, replacing any target-mode size; the MOV
// and smart-shrink zones only switch the format to smart; halving sets a 0.5 scale and accepts a
// result that is not smaller.
const ImageZoneRule imageZoneRules[] = {
    {.zone = DropPresetZone::fit10MB, .outputFormat = ImageOutputFormat::jpeg, .targetMaxBytes = 2'000'000,
     .applied = QA::imageFormat(ImageOutputFormat::jpeg)},
    {.zone = DropPresetZone::movToMP4, .outputFormat = ImageOutputFormat::smart},
    {.zone = DropPresetZone::smartShrink, .outputFormat = ImageOutputFormat::smart},
    {.zone = DropPresetZone::downscale50, .scaleFactor = 0.5, .rejectIfNotSmaller = false,
     .applied = QA::imageScale(0.5)},
};

// What a drop zone changes in a PDF request after the settings; an empty field keeps what the
// settings gave.
struct PDFZoneRule {
    DropPresetZone zone;
    std::optional<PDFCompressionPreset> preset{};
    std::optional<std::int64_t> targetMaxBytes{};
};
// A 10 MB drop caps a PDF at 10,000,000 bytes and keeps the settings' preset; the other zones
// change only the preset.
const PDFZoneRule pdfZoneRules[] = {
    {.zone = DropPresetZone::fit10MB, .targetMaxBytes = 10'000'000},
    {.zone = DropPresetZone::movToMP4, .preset = PDFCompressionPreset::balanced},
    {.zone = DropPresetZone::smartShrink, .preset = PDFCompressionPreset::balanced},
    {.zone = DropPresetZone::downscale50, .preset = PDFCompressionPreset::maxSpace},
};
// clang-format on

template <class Rule, std::size_t count>
const Rule* zoneRule(const Rule (&rules)[count], std::optional<DropPresetZone> zone) {
    // `rule.zone == zone` is false for an empty optional, so an item without a zone gets nullptr
    // and keeps the request the settings gave.
    for (const Rule& rule : rules)
        if (rule.zone == zone) return &rule;
    return nullptr;
}

} // namespace

// Decimal megabytes: the email pick of 25 becomes 25,000,000 bytes and a custom 2.5 becomes
// 2,500,000; the cast truncates any fraction of a byte.
std::int64_t targetModeBytes(const RequestSettings& settings) {
    return static_cast<std::int64_t>(pickedTarget(settings).megabytes * 1'000'000);
}

// `policy` and `fallbackCodec` always come from the settings, since a conversion row has no cells
// for them and convertToMP4 reads them from the job.
VideoJob buildVideoJob(const CompressionTaskItem& item, const RequestSettings& settings) {
    const RuleInputs in{item, settings};
    const VideoRule& rule = firstMatching(videoRules, in);
    VideoJob job{.request = std::nullopt,
                 .policy = settingsPolicy(settings),
                 .fallbackCodec = settings.videoCodec,
                 .appliedAction = rule.applied(in)};
    // A conversion row leaves `request` empty, and prepareJob reads that emptiness to choose
    // videoConvert.
    if (rule.call == VideoCall::compress)
        job.request = CompressionRequest{.mode = rule.mode(in),
                                         .codec = rule.codec(in),
                                         .container = rule.container(in),
                                         .resolutionCap = rule.resolutionCap(in),
                                         .preserveHighFrameRate = rule.highFrameRate(in),
                                         .metadataPolicy = rule.metadata(in),
                                         .rejectIfNotSmaller = rule.rejectIfNotSmaller(in),
                                         .previewWindowSeconds = std::nullopt};
    return job;
}

// Kept apart from buildAudioRequest so a caller can choose the preset: prepareJob uses this for
// audio files but forces balanced when it extracts a video's sound.
AudioCompressionPreset audioPresetFor(const CompressionTaskItem& item, const RequestSettings& settings) {
    const RuleInputs in{item, settings};
    return firstMatching(audioPresetRules, in).preset(in);
}

VideoCore::AudioCompressionRequest buildAudioRequest(const CompressionTaskItem& item, const RequestSettings& settings,
                                                     std::optional<AudioCompressionPreset> presetOverride) {
    const RuleInputs in{item, settings};
    // The preset is the caller's, or the settings' when none is given, not a row of
    // audioPresetRules; the last value is true only for items without a quick action.
    return {presetOverride.value_or(settings.audioPreset), firstMatching(audioTargetRules, in).targetMaxBytes(in),
            !item.overrideQuickAction.has_value()};
}

// Starts from the settings, then lets the drop zone change some fields, then the quick action,
// each step overwriting the one before. In target mode with the email pick, a 10 MB drop first
// gets 25,000,000 bytes and ends with 2,000,000 bytes as JPEG.
ImageJob buildImageRequest(const CompressionTaskItem& item, const RequestSettings& s) {
    const bool targetMode = s.universalMode == UniversalVeskMode::targetMB;
    // Archive mode forces the high-quality preset whatever image preset the settings hold.
    ImageJob job{.request = {.preset = s.universalMode == UniversalVeskMode::highQualityArchive
                                           ? VideoCore::ImageCompressionPreset::highQuality
                                           : s.imagePreset,
                             .outputFormat = s.imageOutputFormat,
                             .maxDimension = std::nullopt,
                             .scaleFactor = std::nullopt,
                             .targetMaxBytes = targetMode ? std::optional(targetModeBytes(s)) : std::nullopt,
                             .stripGPS = s.stripGPSOnShare,
                             .stripAllMetadata = false,
                             .rejectIfNotSmaller = true},
                 .appliedAction = std::nullopt};
    auto& request = job.request;
    // Only the fields that the zone row fills are copied; the rest keep the settings' values.
    if (const ImageZoneRule* zone = zoneRule(imageZoneRules, item.overrideDropPreset)) {
        if (zone->outputFormat) request.outputFormat = *zone->outputFormat;
        if (zone->targetMaxBytes) request.targetMaxBytes = zone->targetMaxBytes;
        if (zone->scaleFactor) request.scaleFactor = zone->scaleFactor;
        if (zone->rejectIfNotSmaller) request.rejectIfNotSmaller = *zone->rejectIfNotSmaller;
        if (zone->applied) job.appliedAction = zone->applied;
    }
    // Any quick action, image or not, turns off rejectIfNotSmaller and becomes the applied action;
    // only an ImageFormat or ImageScale payload changes the request itself.
    if (const auto& quick = item.overrideQuickAction) {
        request.rejectIfNotSmaller = false;
        job.appliedAction = *quick;
        if (const auto* format = quick->as<QA::ImageFormat>()) request.outputFormat = format->format;
        if (const auto* scale = quick->as<QA::ImageScale>()) request.scaleFactor = scale->factor;
    }
    return job;
}

// Built like the image request: the settings first, with archive mode forcing the high-quality
// preset and target mode setting the picked size, then the zone, then the quick action.
VideoCore::PDFCompressionRequest buildPDFRequest(const CompressionTaskItem& item, const RequestSettings& s) {
    VideoCore::PDFCompressionRequest request(
        s.universalMode == UniversalVeskMode::highQualityArchive ? PDFCompressionPreset::highQuality : s.pdfPreset,
        s.universalMode == UniversalVeskMode::targetMB ? std::optional(targetModeBytes(s)) : std::nullopt, true);
    if (const PDFZoneRule* zone = zoneRule(pdfZoneRules, item.overrideDropPreset)) {
        if (zone->preset) request.preset = *zone->preset;
        if (zone->targetMaxBytes) request.targetMaxBytes = zone->targetMaxBytes;
    }
    // Only a PDFPreset action acts here; it drops any size target so the chosen preset alone
    // decides, while other kinds of action leave the request as the zone left it.
    if (item.overrideQuickAction)
        if (const auto* preset = item.overrideQuickAction->as<QA::PDFPreset>()) {
            request.preset = preset->preset;
            request.targetMaxBytes = std::nullopt;
            request.rejectIfNotSmaller = false;
        }
    return request;
}

// A lossless rewrap is shown with its time at one decimal, as in "MP4 Remux · 1.4s"; any other
// result by codec and container, as in "H.264 · MP4".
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
    // Integer division truncates: 127,999 bps shows as "127 kbps".
    return QStringLiteral("M4A") + separator + QString::number(bitRateBps / 1000) + QStringLiteral(" kbps");
}

// As in "JPG · 1920×1080": the engine's extension in capitals, then the output size.
QString imageBadge(const VideoCore::ImageCompressionResult& result) {
    return QString::fromStdString(result.outputExtension).toUpper() + separator + QString::number(result.outputWidth) +
           QStringLiteral("\u00D7") + QString::number(result.outputHeight);
}

// As in "PDF · 12p".
QString pdfBadge(int pageCount) { return QStringLiteral("PDF") + separator + QString::number(pageCount) + QLatin1Char('p'); }

// Only builds the request; the engines run later in runPreparedJob, which reads `call` to choose
// among the optionals filled here.
PreparedJob prepareJob(const CompressionTaskItem& item, const RequestSettings& settings) {
    PreparedJob job;
    job.source = filePath(item.sourceURL);
    switch (item.mediaKind) {
    case MediaKind::video:
        // Extracting a video's sound goes to the audio engine at the balanced preset; soundOfVideo
        // makes the outcome report the extraction action instead of an audio preset.
        if (item.overrideQuickAction && item.overrideQuickAction->as<QuickReprocessAction::VideoExtractM4A>()) {
            job.call = PreparedJob::Call::audio;
            job.soundOfVideo = true;
            job.audio = buildAudioRequest(item, settings, AudioCompressionPreset::balanced);
        } else {
            job.video = buildVideoJob(item, settings);
            // An empty request means the video row chose a conversion.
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

// Opens the source through SourceFile with the final link refused and wraps it, so it stays held
// while the returned value lives.
VideoCore::HeldSource holdJobSource(const std::filesystem::path& source) {
    return VideoCore::HeldSource(VideoCore::SourceFile::open(source, VideoCore::FinalLink::refused));
}

JobOutcome runPreparedJob(const PreparedJob& job, const EngineSet& engines, const VideoCore::ProgressCallback& onProgress,
                          const VideoCore::CancellationToken& cancellation) {
    // Lives until this function returns, so the source stays held across the whole engine call
    // even though the engines are handed the path.
    const auto source = holdJobSource(job.source);
    switch (job.call) {
    case PreparedJob::Call::videoCompress:
    case PreparedJob::Call::videoConvert: {
        const auto result =
            job.call == PreparedJob::Call::videoCompress
                ? engines.video.compress(job.source, *job.video.request, onProgress, cancellation)
                : engines.video.convertToMP4(job.source, job.video.policy, job.video.fallbackCodec, onProgress,
                                             cancellation);
        // The last two values tell whether the source had a location and whether the output lost
        // it; both are false when the source had none.
        return {result.outputURL, result.compressedSizeBytes, result.elapsedSeconds, videoBadge(result),
                job.video.appliedAction, result.hadGPSInSource, result.hadGPSInSource && !result.hasGPSInOutput};
    }
    case PreparedJob::Call::audio: {
        // Unlike the video engine, the audio engine is given no cancellation token.
        const auto result = engines.audio.compress(job.source, *job.audio, onProgress);
        const auto applied = job.soundOfVideo ? QuickReprocessAction::videoExtractM4A()
                                              : QuickReprocessAction::audioPreset(job.audio->preset);
        return {result.outputURL, result.compressedSizeBytes, result.elapsedSeconds, audioBadge(result.bitRateBps),
                applied, false, false};
    }
    case PreparedJob::Call::image: {
        const auto result = engines.image.compress(job.source, job.image->request);
        // A zone or quick action fixes the applied action; otherwise it is taken from the format
        // the engine wrote, so a smart choice is recorded as the format it became.
        auto applied = job.image->appliedAction;
        if (!applied) {
            const auto& extension = result.outputExtension;
            // "jpg" maps to JPEG and "heic" to HEIC; any other extension is recorded as PNG.
            applied = QuickReprocessAction::imageFormat(extension == "jpg"    ? ImageOutputFormat::jpeg
                                                        : extension == "heic" ? ImageOutputFormat::heic
                                                                              : ImageOutputFormat::png);
        }
        return {result.outputURL, result.compressedSizeBytes, result.elapsedSeconds, imageBadge(result), applied,
                result.hadGPSInSource, result.hadGPSInSource && !result.hasGPSInOutput};
    }
    case PreparedJob::Call::pdf: {
        const auto result = engines.pdf.compress(job.source, *job.pdf, onProgress);
        // The applied action is the preset that was actually used, after the zone and any quick
        // action; a PDF reports no location.
        return {result.outputURL, result.compressedSizeBytes, result.elapsedSeconds, pdfBadge(result.pageCount),
                QuickReprocessAction::pdfPreset(job.pdf->preset), false, false};
    }
    }
    // Reached only for a `call` outside the enumerators.
    throw std::logic_error("unknown job");
}

// An error that is not a PlatformError keeps its own text.
QString failureDescription(const std::exception& error, const std::filesystem::path& source) {
    const QString asGiven = QString::fromUtf8(error.what());
    const auto* platform = dynamic_cast<const VideoCore::PlatformError*>(&error);
    if (!platform) return asGiven;
    // The engine writes a failure about the source as "<path>: <problem>"; anything else (the
    // temporary output, a full disk) is not the source's fault and keeps its words.
    const std::string prefix = VideoCore::describingSource(source, {});
    const std::string_view text = platform->what();
    // An empty source path gives no usable prefix, so the text is kept as it is.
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
    // Any other system error about the source reads as unreadable.
    default: return localized(u"failure.unreadable");
    }
}

// Goes through QFile's file-name encoding, so a name outside ASCII gives the bytes the file system
// uses; fileURL undoes it with decodeName.
std::filesystem::path filePath(const QUrl& url) { return std::filesystem::path(QFile::encodeName(url.toLocalFile()).toStdString()); }

QUrl fileURL(const std::filesystem::path& path) {
    return QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(path.string())));
}

} // namespace TamsioMac
