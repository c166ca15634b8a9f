// The rules that turn an item and the settings into one engine request, and a result into a badge.
#include "TamsioMac/App/EngineRequests.h"

#include <gtest/gtest.h>

namespace {

using namespace TamsioMac;
using namespace VideoCore;
using QA = QuickReprocessAction;

CompressionTaskItem itemFor(const char* name, std::optional<QA> quick = {}, std::optional<DropPresetZone> zone = {}) {
    CompressionTaskItem item;
    item.sourceURL = QUrl::fromLocalFile(QStringLiteral("/media/") + QLatin1String(name));
    item.overrideQuickAction = quick;
    item.overrideDropPreset = zone;
    return item;
}

// Each row pairs an item and settings with the exact request buildVideoJob must make, plus the
// quick action it must report as applied. The rows show the order of precedence: a video quick
// action beats a zone, a zone beats the mode, and the mode comes from the settings. In row 1, for
// example, videoTargetMB(8) wins over the smartShrink zone and gives an 8 MB target.
TEST(VideoRequest, EveryRowOfTheTable) {
    RequestSettings s; // smart mode, H.264, automatic cap, 60 fps kept, location stripped
    // The cap and archive preset move away from their defaults. Rows that read them from the
    // settings then show hd720p and maxSpace, while rows with fixed values show something else,
    // such as the automatic cap in row 1 or hd1080p in row 6.
    s.resolutionCap = VideoResolutionCap::hd720p;
    s.archivePreset = ArchiveQualityPreset::maxSpace;
    const auto strip = MetadataPolicy::stripLocationOnly;
    const auto mp4 = VideoContainerFormat::mp4;
    const auto h264 = VideoCodecChoice::h264;
    const auto hevc = VideoCodecChoice::hevc;
    // Three variants share the base settings. They differ only in the remux switch, target mode,
    // or archive mode with stripGPSOnShare on.
    RequestSettings remux = s;
    remux.preferLosslessMOVRemux = true;
    RequestSettings target = s;
    target.universalMode = UniversalVeskMode::targetMB;
    RequestSettings archive = s;
    archive.universalMode = UniversalVeskMode::highQualityArchive;
    // Row 11 still expects preserveTimeline in its request even with this switch on, so archive
    // mode keeps metadata whatever the switch says. The job's own policy, checked in the loop,
    // still reads stripLocationOnly for that row.
    archive.stripGPSOnShare = true;

    // A row whose request is empty expects the lossless conversion instead of an engine request.
    // applied is the quick action the job reports, which the table shows even when no quick action
    // was given, as with the zones and modes.
    const struct {
        const char* name;
        CompressionTaskItem item;
        RequestSettings settings;
        std::optional<CompressionRequest> request; // none: the conversion to MP4
        std::optional<QA> applied;
    } rows[] = {
        {"1 quick target", itemFor("a.mov", QA::videoTargetMB(8), DropPresetZone::smartShrink), s,
         CompressionRequest{.mode = CompressionMode::targetSize(TargetSizePreset::custom(8)), .codec = h264,
                            .container = mp4, .resolutionCap = VideoResolutionCap::automatic,
                            .preserveHighFrameRate = false, .metadataPolicy = strip, .rejectIfNotSmaller = false,
                            .previewWindowSeconds = std::nullopt},
         QA::videoTargetMB(8)},
        {"2 quick codec", itemFor("a.mov", QA::videoCodec(hevc)), s,
         CompressionRequest{.mode = CompressionMode::archive(ArchiveQualityPreset::maxSpace), .codec = hevc,
                            .container = mp4, .resolutionCap = VideoResolutionCap::hd720p,
                            .preserveHighFrameRate = true, .metadataPolicy = strip, .rejectIfNotSmaller = false,
                            .previewWindowSeconds = std::nullopt},
         QA::videoCodec(hevc)},
        {"3 quick lossless", itemFor("a.mp4", QA::videoLosslessMP4()), s, std::nullopt, QA::videoLosslessMP4()},
        {"4 zone fit10MB", itemFor("a.mov", std::nullopt, DropPresetZone::fit10MB), s,
         CompressionRequest{.mode = CompressionMode::targetSize(TargetSizePreset::discord10MB()), .codec = h264,
                            .container = mp4, .resolutionCap = VideoResolutionCap::automatic,
                            .preserveHighFrameRate = false, .metadataPolicy = strip, .rejectIfNotSmaller = false,
                            .previewWindowSeconds = std::nullopt},
         QA::videoTargetMB(10)},
        {"5 zone movToMP4", itemFor("a.mov", std::nullopt, DropPresetZone::movToMP4), s, std::nullopt, QA::videoLosslessMP4()},
        {"6 zone smartShrink", itemFor("a.mov", std::nullopt, DropPresetZone::smartShrink), s,
         CompressionRequest{.mode = CompressionMode::archive(ArchiveQualityPreset::balanced), .codec = hevc,
                            .container = mp4, .resolutionCap = VideoResolutionCap::hd1080p,
                            .preserveHighFrameRate = true, .metadataPolicy = strip, .rejectIfNotSmaller = true,
                            .previewWindowSeconds = std::nullopt},
         QA::videoCodec(hevc)},
        {"7 zone downscale50", itemFor("a.mov", std::nullopt, DropPresetZone::downscale50), s,
         CompressionRequest{.mode = CompressionMode::archive(ArchiveQualityPreset::maxSpace), .codec = h264,
                            .container = mp4, .resolutionCap = VideoResolutionCap::hd720p,
                            .preserveHighFrameRate = false, .metadataPolicy = strip, .rejectIfNotSmaller = false,
                            .previewWindowSeconds = std::nullopt},
         QA::videoTargetMB(5)},
        {"8 smart remux of MOV in capitals", itemFor("A.MOV"), remux, std::nullopt, QA::videoLosslessMP4()},
        {"9 smart, an MP4 under the remux switch", itemFor("a.mp4"), remux,
         CompressionRequest{.mode = CompressionMode::archive(ArchiveQualityPreset::maxSpace), .codec = h264,
                            .container = mp4, .resolutionCap = VideoResolutionCap::hd720p,
                            .preserveHighFrameRate = true, .metadataPolicy = strip, .rejectIfNotSmaller = true,
                            .previewWindowSeconds = std::nullopt},
         QA::videoLosslessMP4()},
        {"10 target mode", itemFor("a.mov"), target,
         CompressionRequest{.mode = CompressionMode::targetSize(TargetSizePreset::discord10MB()), .codec = h264,
                            .container = mp4, .resolutionCap = VideoResolutionCap::hd720p,
                            .preserveHighFrameRate = true, .metadataPolicy = strip, .rejectIfNotSmaller = false,
                            .previewWindowSeconds = std::nullopt},
         QA::videoTargetMB(10)},
        {"11 archive mode keeps everything", itemFor("a.mov"), archive,
         CompressionRequest{.mode = CompressionMode::archive(ArchiveQualityPreset::highQuality), .codec = hevc,
                            .container = VideoContainerFormat::mov, .resolutionCap = VideoResolutionCap::original,
                            .preserveHighFrameRate = true, .metadataPolicy = MetadataPolicy::preserveTimeline,
                            .rejectIfNotSmaller = true, .previewWindowSeconds = std::nullopt},
         QA::videoCodec(hevc)},
        {"other quick actions pass to the zone", itemFor("a.mov", QA::imageScale(0.5), DropPresetZone::movToMP4), s,
         std::nullopt, QA::videoLosslessMP4()},
    };
    // SCOPED_TRACE puts the row's name on every failure inside the loop. The last two checks are
    // the same for all rows: the job's policy and fallback codec come from the settings. That
    // holds even where the request itself uses HEVC (row 2) or preserves the timeline (row 11).
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The job carries an optional request, the applied quick action, a metadata policy and a
        // fallback codec. The policy and fallback codec are filled in even when no request is
        // made.
        const auto job = buildVideoJob(row.item, row.settings);
        EXPECT_EQ(job.request, row.request);
        EXPECT_EQ(job.appliedAction, row.applied);
        EXPECT_EQ(job.policy, MetadataPolicy::stripLocationOnly);
        EXPECT_EQ(job.fallbackCodec, h264);
    }

    // Without the remux switch, a plain MP4 in smart mode reports the codec quick action matching
    // the settings' codec. Row 9, with the switch on, reported videoLosslessMP4 instead.
    s.videoCodec = hevc;
    EXPECT_EQ(buildVideoJob(itemFor("a.mp4"), s).appliedAction, QA::videoCodec(hevc));
    // Turning the switch off makes a smart-mode request keep the timeline, so outside archive mode
    // the policy follows this setting. The dereference relies on a request being built for an .mp4
    // in smart mode.
    s.stripGPSOnShare = false;
    EXPECT_EQ(buildVideoJob(itemFor("a.mp4"), s).request->metadataPolicy, MetadataPolicy::preserveTimeline);
}

// Each row lists the codec, cap and high-frame-rate flag that a request must carry once the
// settings move away from their defaults. Rows 3, 5 and 8 are left out because they make no
// request. The table also shows which cells are fixed: a quick target keeps the automatic cap, and
// archive mode keeps the original cap and the high frame rate despite preserve60FPS being off.
TEST(VideoRequest, CellsThatReadTheSettingsFollowThem) {
    // Every setting a cell reads away from the defaults, so that a fixed value in its place shows.
    RequestSettings s;
    s.videoCodec = VideoCodecChoice::hevc;
    s.resolutionCap = VideoResolutionCap::sd480p;
    s.preserve60FPS = false;
    s.stripGPSOnShare = false;
    // The remux switch is on, yet the smart row uses an .mp4 and the target and archive rows use a
    // .mov. All of them still get a request, so the switch only turns a .mov into a conversion in
    // smart mode.
    s.preferLosslessMOVRemux = true;
    RequestSettings target = s;
    target.universalMode = UniversalVeskMode::targetMB;
    RequestSettings archive = s;
    archive.universalMode = UniversalVeskMode::highQualityArchive;
    const auto hevc = VideoCodecChoice::hevc;
    const auto keep = MetadataPolicy::preserveTimeline;

    const struct {
        const char* name;
        CompressionTaskItem item;
        RequestSettings settings;
        VideoCodecChoice codec;
        VideoResolutionCap cap;
        bool highFrameRate;
    } rows[] = {
        {"1 quick target", itemFor("a.mov", QA::videoTargetMB(8)), s, hevc, VideoResolutionCap::automatic, false},
        {"2 quick codec", itemFor("a.mov", QA::videoCodec(VideoCodecChoice::h264)), s, VideoCodecChoice::h264,
         VideoResolutionCap::sd480p, false},
        {"4 zone fit10MB", itemFor("a.mov", std::nullopt, DropPresetZone::fit10MB), s, hevc, VideoResolutionCap::automatic, false},
        {"6 zone smartShrink", itemFor("a.mov", std::nullopt, DropPresetZone::smartShrink), s, hevc,
         VideoResolutionCap::hd1080p, false},
        {"7 zone downscale50", itemFor("a.mov", std::nullopt, DropPresetZone::downscale50), s, hevc,
         VideoResolutionCap::hd720p, false},
        {"9 smart mode", itemFor("a.mp4"), s, hevc, VideoResolutionCap::sd480p, false},
        {"10 target mode", itemFor("a.mov"), target, hevc, VideoResolutionCap::sd480p, false},
        {"11 archive mode", itemFor("a.mov"), archive, hevc, VideoResolutionCap::original, true},
    };
    // ASSERT_TRUE ends the row before the request is dereferenced, so a missing request cannot
    // crash the loop.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto job = buildVideoJob(row.item, row.settings);
        ASSERT_TRUE(job.request);
        EXPECT_EQ(job.request->codec, row.codec);
        EXPECT_EQ(job.request->resolutionCap, row.cap);
        EXPECT_EQ(job.request->preserveHighFrameRate, row.highFrameRate);
        // Every row expects preserveTimeline, because stripGPSOnShare is off here. Together with
        // the first table's strip rows, this shows that quick actions, zones and modes all read
        // the switch, except that archive mode keeps the timeline even when the switch is on.
        EXPECT_EQ(job.request->metadataPolicy, keep);
    }

    // The conversion rows hand the settings' policy and codec to the conversion.
    for (const auto& item : {itemFor("a.mov", QA::videoLosslessMP4()), itemFor("a.mov", std::nullopt, DropPresetZone::movToMP4),
                             itemFor("a.mov")}) {
        // Three routes reach the conversion: the lossless quick action, the movToMP4 zone, and
        // smart mode with the remux switch on a .mov. Each yields no request but still passes on
        // the settings' policy and codec.
        const auto job = buildVideoJob(item, s);
        EXPECT_FALSE(job.request);
        EXPECT_EQ(job.policy, keep);
        EXPECT_EQ(job.fallbackCodec, hevc);
    }
}

TEST(VideoRequest, TargetModePicksAndTheirQuickActions) {
    const struct {
        MacTargetMBQuickPick pick;
        double custom;
        TargetSizePreset preset;
        std::optional<QA> applied;
        // This is the byte target that images, PDFs and audio receive in target mode. It counts a
        // megabyte as 1,000,000 bytes, so 5.5 MB gives 5,500,000. It is taken after clamping, so
        // 800 gives 500,000,000.
        std::int64_t otherKindsBytes;
    } rows[] = {
        {MacTargetMBQuickPick::githubDiscord10, 3, TargetSizePreset::discord10MB(), QA::videoTargetMB(10), 10'000'000},
        {MacTargetMBQuickPick::email25, 3, TargetSizePreset::email25MB(), std::nullopt, 25'000'000},
        {MacTargetMBQuickPick::slack50, 3, TargetSizePreset::custom(50), std::nullopt, 50'000'000},
        {MacTargetMBQuickPick::custom, 3, TargetSizePreset::custom(3), QA::videoTargetMB(5), 3'000'000},
        {MacTargetMBQuickPick::custom, 5.5, TargetSizePreset::custom(5.5), QA::videoTargetMB(5), 5'500'000},
        {MacTargetMBQuickPick::custom, 8, TargetSizePreset::custom(8), QA::videoTargetMB(10), 8'000'000},
        {MacTargetMBQuickPick::custom, 10.5, TargetSizePreset::custom(10.5), QA::videoTargetMB(10), 10'500'000},
        {MacTargetMBQuickPick::custom, 25, TargetSizePreset::custom(25), std::nullopt, 25'000'000},
        {MacTargetMBQuickPick::custom, 499.5, TargetSizePreset::custom(499.5), std::nullopt, 499'500'000},
        {MacTargetMBQuickPick::custom, 500, TargetSizePreset::custom(500), std::nullopt, 500'000'000},
        {MacTargetMBQuickPick::custom, 800, TargetSizePreset::custom(500), std::nullopt, 500'000'000},
        {MacTargetMBQuickPick::custom, 1, TargetSizePreset::custom(1), QA::videoTargetMB(5), 1'000'000},
        {MacTargetMBQuickPick::custom, 0.2, TargetSizePreset::custom(1), QA::videoTargetMB(5), 1'000'000},
    };
    // Fresh default settings for each row keep one row's pick or custom size from leaking into the
    // next. The trace shows the custom size, which names the row except for the first three, which
    // all use 3.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.custom);
        RequestSettings s;
        s.universalMode = UniversalVeskMode::targetMB;
        s.targetMBPick = row.pick;
        s.customTargetMB = row.custom;
        const auto job = buildVideoJob(itemFor("a.mov"), s);
        // The request is dereferenced without a check. Target mode is expected to build one for a
        // .mov whatever the pick.
        EXPECT_EQ(job.request->mode, CompressionMode::targetSize(row.preset));
        EXPECT_EQ(job.appliedAction, row.applied);
        // The same byte count must reach every non-video kind: through targetModeBytes directly,
        // and through the image, PDF and audio builders. The audio builder is given no preset of
        // its own.
        EXPECT_EQ(targetModeBytes(s), row.otherKindsBytes);
        EXPECT_EQ(buildImageRequest(itemFor("a.png"), s).request.targetMaxBytes, row.otherKindsBytes);
        EXPECT_EQ(buildPDFRequest(itemFor("a.pdf"), s).targetMaxBytes, row.otherKindsBytes);
        EXPECT_EQ(buildAudioRequest(itemFor("a.wav"), s, std::nullopt).targetMaxBytes, row.otherKindsBytes);
    }
}

TEST(AudioRequest, PresetOrderTargetAndRejection) {
    RequestSettings s;
    s.audioPreset = AudioCompressionPreset::highQuality;
    RequestSettings archive = s;
    archive.universalMode = UniversalVeskMode::highQualityArchive;
    archive.audioPreset = AudioCompressionPreset::voiceCompact;
    // An audio quick action wins over both the zone and archive mode: balanced here, although the
    // zone and archive mode would each choose otherwise.
    EXPECT_EQ(audioPresetFor(itemFor("a.wav", QA::audioPreset(AudioCompressionPreset::balanced), DropPresetZone::downscale50), archive),
              AudioCompressionPreset::balanced);
    // An image quick action means nothing to audio, so the downscale50 zone decides and gives
    // voiceCompact, not the settings' highQuality.
    EXPECT_EQ(audioPresetFor(itemFor("a.wav", QA::imageScale(0.5), DropPresetZone::downscale50), s), AudioCompressionPreset::voiceCompact);
    // In archive mode the preset is highQuality, not the voiceCompact held in the archive
    // settings, so that mode ignores the audio preset setting.
    EXPECT_EQ(audioPresetFor(itemFor("a.wav"), archive), AudioCompressionPreset::highQuality);
    EXPECT_EQ(audioPresetFor(itemFor("a.wav"), s), AudioCompressionPreset::highQuality);

    RequestSettings target = s;
    target.universalMode = UniversalVeskMode::targetMB;
    target.targetMBPick = MacTargetMBQuickPick::email25;
    // The fit10MB zone's 10,000,000 bytes replace the email pick's 25 MB. The preset still comes
    // from the settings, and the final flag is true.
    EXPECT_EQ(buildAudioRequest(itemFor("a.wav", std::nullopt, DropPresetZone::fit10MB), target, std::nullopt),
              AudioCompressionRequest(AudioCompressionPreset::highQuality, 10'000'000, true));
    // When a quick audio preset is passed in, the request has no byte target and its final flag is
    // false, even outside target mode.
    EXPECT_EQ(buildAudioRequest(itemFor("a.wav", QA::audioPreset(AudioCompressionPreset::voiceCompact)), s,
                                AudioCompressionPreset::voiceCompact),
              AudioCompressionRequest(AudioCompressionPreset::voiceCompact, std::nullopt, false));

    // The sound of a video: balanced, whatever the settings.
    const auto job = prepareJob(itemFor("a.mov", QA::videoExtractM4A()), archive);
    // prepareJob sends a video with the extract-M4A action down the audio path and marks it as a
    // video's sound. The preset is balanced even with archive settings, whose mode alone would
    // give highQuality and whose setting says voiceCompact.
    EXPECT_EQ(job.call, PreparedJob::Call::audio);
    EXPECT_TRUE(job.soundOfVideo);
    EXPECT_EQ(job.audio->preset, AudioCompressionPreset::balanced);
}

TEST(ImageRequest, SettingsThenZoneThenQuickAction) {
    RequestSettings s;
    s.imagePreset = ImageCompressionPreset::maxSpace;
    s.imageOutputFormat = ImageOutputFormat::heic;
    s.stripGPSOnShare = false;
    // With no zone or quick action, the preset and output format come straight from the settings.
    // The optional fields stay empty and nothing is reported as applied.
    const auto plain = buildImageRequest(itemFor("a.png"), s);
    EXPECT_EQ(plain.request, (ImageCompressionRequest{ImageCompressionPreset::maxSpace, ImageOutputFormat::heic, std::nullopt,
                                                      std::nullopt, std::nullopt, false, false, true}));
    EXPECT_EQ(plain.appliedAction, std::nullopt);

    // The fit10MB zone behaves the same in every mode. Images get JPEG and a 2,000,000-byte
    // target, not the 10 MB that PDFs get, and the zone reports the JPEG format action as applied.
    for (auto mode : {UniversalVeskMode::smartVesk, UniversalVeskMode::targetMB, UniversalVeskMode::highQualityArchive}) {
        RequestSettings inMode = s;
        inMode.universalMode = mode;
        const auto fit = buildImageRequest(itemFor("a.png", std::nullopt, DropPresetZone::fit10MB), inMode);
        EXPECT_EQ(fit.request.outputFormat, ImageOutputFormat::jpeg);
        EXPECT_EQ(fit.request.targetMaxBytes, 2'000'000);
        EXPECT_EQ(fit.appliedAction, QA::imageFormat(ImageOutputFormat::jpeg));
    }
    RequestSettings archive = s;
    archive.universalMode = UniversalVeskMode::highQualityArchive;
    // In archive mode the smartShrink zone gives highQuality, not the settings' maxSpace.
    EXPECT_EQ(buildImageRequest(itemFor("a.png", std::nullopt, DropPresetZone::smartShrink), archive).request.preset,
              ImageCompressionPreset::highQuality);
    // On an image the movToMP4 zone sets the smart output format, replacing the settings' HEIC.
    EXPECT_EQ(buildImageRequest(itemFor("a.png", std::nullopt, DropPresetZone::movToMP4), s).request.outputFormat,
              ImageOutputFormat::smart);

    // The scale quick action adds to the zone rather than replacing it. Scale is 0.75 and
    // rejection turns off, while the zone's JPEG format stays. The applied action reported is the
    // scale, not the zone's format action.
    const auto scaled = buildImageRequest(itemFor("a.png", QA::imageScale(0.75), DropPresetZone::fit10MB), s);
    EXPECT_EQ(scaled.request.scaleFactor, 0.75);
    EXPECT_FALSE(scaled.request.rejectIfNotSmaller);
    EXPECT_EQ(scaled.request.outputFormat, ImageOutputFormat::jpeg) << "the zone's format stays";
    EXPECT_EQ(scaled.appliedAction, QA::imageScale(0.75));
    // The downscale50 zone halves the scale and, like the scale quick action, turns rejection off.
    const auto down = buildImageRequest(itemFor("a.png", std::nullopt, DropPresetZone::downscale50), s);
    EXPECT_EQ(down.request.scaleFactor, 0.5);
    EXPECT_FALSE(down.request.rejectIfNotSmaller);
    // A format quick action replaces the settings' HEIC with PNG.
    EXPECT_EQ(buildImageRequest(itemFor("a.png", QA::imageFormat(ImageOutputFormat::png)), s).request.outputFormat,
              ImageOutputFormat::png);
}

TEST(PDFRequest, SettingsThenZoneThenQuickAction) {
    RequestSettings s;
    s.pdfPreset = PDFCompressionPreset::highQuality;
    // The plain request takes its preset from the settings, has no byte target, and its final flag
    // is true.
    EXPECT_EQ(buildPDFRequest(itemFor("a.pdf"), s), PDFCompressionRequest(PDFCompressionPreset::highQuality, std::nullopt, true));
    // For PDFs the fit10MB zone means 10,000,000 bytes, five times the 2,000,000 it means for
    // images.
    EXPECT_EQ(buildPDFRequest(itemFor("a.pdf", std::nullopt, DropPresetZone::fit10MB), s).targetMaxBytes, 10'000'000);
    // The zones set the PDF preset themselves: smartShrink gives balanced and downscale50 gives
    // maxSpace, whatever the settings' highQuality.
    EXPECT_EQ(buildPDFRequest(itemFor("a.pdf", std::nullopt, DropPresetZone::smartShrink), s).preset, PDFCompressionPreset::balanced);
    EXPECT_EQ(buildPDFRequest(itemFor("a.pdf", std::nullopt, DropPresetZone::downscale50), s).preset, PDFCompressionPreset::maxSpace);
    RequestSettings target = s;
    target.universalMode = UniversalVeskMode::targetMB;
    // A PDF quick preset drops target mode's byte target and sets the final flag to false.
    EXPECT_EQ(buildPDFRequest(itemFor("a.pdf", QA::pdfPreset(PDFCompressionPreset::maxSpace)), target),
              PDFCompressionRequest(PDFCompressionPreset::maxSpace, std::nullopt, false));
    // With default picks, target mode gives PDFs 10,000,000 bytes. An image quick action leaves
    // that and the settings' preset untouched.
    EXPECT_EQ(buildPDFRequest(itemFor("a.pdf", QA::imageScale(0.5)), target),
              PDFCompressionRequest(PDFCompressionPreset::highQuality, 10'000'000, true))
        << "other quick actions change nothing";
}

TEST(Badges, TextsAsShown) {
    // A value-initialized result. Only the fields each badge reads are then set.
    CompressionResult result{};
    result.plan.codec = VideoCodecChoice::hevc;
    result.plan.container = VideoContainerFormat::mp4;
    // The video badge is the codec name, a middle dot (U+00B7), then the container in capitals.
    EXPECT_EQ(videoBadge(result), QStringLiteral("HEVC \u00B7 MP4"));
    result.plan.codec = VideoCodecChoice::h264;
    result.plan.container = VideoContainerFormat::mov;
    EXPECT_EQ(videoBadge(result), QStringLiteral("H.264 \u00B7 MOV"));
    // A lossless_remux warning anywhere in the list switches the badge to the remux form. That
    // form shows "MP4 Remux" and the elapsed time even though the container is MOV.
    result.plan.warnings = {"other", "lossless_remux"};
    result.elapsedSeconds = 0.25; // rounds as printf does, to 0.2
    EXPECT_EQ(videoBadge(result), QStringLiteral("MP4 Remux \u00B7 0.2s"));
    // Bits per second are divided by 1000 and truncated, not rounded: 128,999 gives 128 kbps, not
    // 129.
    EXPECT_EQ(audioBadge(128'999), QStringLiteral("M4A \u00B7 128 kbps"));
    // A PDF badge is the page count followed by "p".
    EXPECT_EQ(pdfBadge(12), QStringLiteral("PDF \u00B7 12p"));
    ImageCompressionResult image{};
    image.outputExtension = "jpg";
    image.outputWidth = 2560;
    image.outputHeight = 1600;
    // The image badge uppercases the output extension ("jpg" becomes JPG) and joins width and
    // height with a multiplication sign (U+00D7).
    EXPECT_EQ(imageBadge(image), QStringLiteral("JPG \u00B7 2560\u00D71600"));
}

} // namespace
