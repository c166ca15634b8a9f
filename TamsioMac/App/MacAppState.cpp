/*
 * Holds the app's settings and flags as notifying properties and wires the services it was given
 * to the job queue and the automation. Each setter goes through assign with the property's change
 * signal, while values the queue holds are forwarded to it instead. Statistics load from
 * preferences at start and are written in the background, and the destructor waits for those
 * writes.
 */
#include "TamsioMac/App/MacAppState.h"

#include "TamsioMac/App/AppPreferences.h"
#include "TamsioMac/Models/RawValueText.h"

#include <QPointer>

namespace TamsioMac {

// Everything after services_ reads from services_, since `services` itself has been moved from.
// The thumbnails, analytics, open panel, drop shelf and windows pointers are dereferenced without
// checks, so each must be set. The queue and the automation are handed the watch folder and
// clipboard made just before them.
MacAppState::MacAppState(MacAppServices services, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      clipboard_(services_.makeClipboard()),
      watchFolder_(services_.makeWatchFolder()),
      queue_(EngineSet{videoCompressor_, imageCompressor_, pdfCompressor_, audioCompressor_}, jobThreads(),
             *services_.thumbnails, *services_.analytics, queueReports()),
      automation_(*watchFolder_, *clipboard_, *services_.openPanel, *services_.analytics),
      settings_(MacAppSettings::restored()) {
    connectQueue();
    connectAutomation();
    loadStats();
    // The shelf outlives the state, so the handler keeps only a guarded pointer and ignores any
    // drop that arrives after the state is gone.
    services_.dropShelf->configure([state = QPointer<MacAppState>(this)](const QList<QUrl>& urls, DropPresetZone zone) {
        if (state) state->enqueueFromDropZone(urls, zone);
    });
    // The launch event is the last step, after the handlers and statistics are in place.
    services_.analytics->track(QStringLiteral("app_launched"));
}

// A quit loses no statistic still being written.
MacAppState::~MacAppState() { waitForStoredPreferences(); }

void MacAppState::setUniversalMode(UniversalVeskMode value) {
    // A mode switch is reported only when assign reports that the value actually changed.
    if (assign(settings_.universalMode, value, &MacAppState::universalModeChanged))
        services_.analytics->track(QStringLiteral("mode_switched"), {{QStringLiteral("mode"), rawValueText(value)}});
}

void MacAppState::setClipboardFilter(const ClipboardWatchFilter& value) {
    // The clipboard service gets the filter on every call, whether it changed or not.
    assign(settings_.clipboardFilter, value, &MacAppState::clipboardFilterChanged);
    clipboard_->setFilter(value);
}

void MacAppState::setPreferLosslessMOVRemux(bool value) { assign(settings_.preferLosslessMOVRemux, value, &MacAppState::preferLosslessMOVRemuxChanged); }
void MacAppState::setTargetMBPick(TamsioMac::MacTargetMBQuickPick value) { assign(settings_.targetMBPick, value, &MacAppState::targetMBPickChanged); }
void MacAppState::setCustomTargetMB(double value) { assign(settings_.customTargetMB, value, &MacAppState::customTargetMBChanged); }
void MacAppState::setArchivePreset(VideoCore::ArchiveQualityPreset value) { assign(settings_.archivePreset, value, &MacAppState::archivePresetChanged); }
void MacAppState::setVideoCodec(VideoCore::VideoCodecChoice value) { assign(settings_.videoCodec, value, &MacAppState::videoCodecChanged); }
void MacAppState::setResolutionCap(VideoCore::VideoResolutionCap value) { assign(settings_.resolutionCap, value, &MacAppState::resolutionCapChanged); }
void MacAppState::setPreserve60FPS(bool value) { assign(settings_.preserve60FPS, value, &MacAppState::preserve60FPSChanged); }
void MacAppState::setStripGPSOnShare(bool value) { assign(settings_.stripGPSOnShare, value, &MacAppState::stripGPSOnShareChanged); }
void MacAppState::setImagePreset(VideoCore::ImageCompressionPreset value) { assign(settings_.imagePreset, value, &MacAppState::imagePresetChanged); }
void MacAppState::setImageOutputFormat(VideoCore::ImageOutputFormat value) { assign(settings_.imageOutputFormat, value, &MacAppState::imageOutputFormatChanged); }
void MacAppState::setPdfPreset(VideoCore::PDFCompressionPreset value) { assign(settings_.pdfPreset, value, &MacAppState::pdfPresetChanged); }
void MacAppState::setAudioPreset(VideoCore::AudioCompressionPreset value) { assign(settings_.audioPreset, value, &MacAppState::audioPresetChanged); }
void MacAppState::setOutputStrategy(TamsioMac::OutputSaveStrategy value) { assign(settings_.outputStrategy, value, &MacAppState::outputStrategyChanged); }
void MacAppState::setAppearanceMode(TamsioMac::AppAppearanceMode value) { assign(settings_.appearanceMode, value, &MacAppState::appearanceModeChanged); }
void MacAppState::setSelectedSettingsTab(TamsioMac::SettingsTab value) { assign(settings_.selectedSettingsTab, value, &MacAppState::selectedSettingsTabChanged); }
void MacAppState::setShowFormatBarInHUD(bool value) { assign(settings_.showFormatBarInHUD, value, &MacAppState::showFormatBarInHUDChanged); }
void MacAppState::setQuitOnCloseMainWindow(bool value) { assign(settings_.quitOnCloseMainWindow, value, &MacAppState::quitOnCloseMainWindowChanged); }
void MacAppState::setAutoCopyToClipboard(bool value) { assign(settings_.autoCopyToClipboard, value, &MacAppState::autoCopyToClipboardChanged); }
void MacAppState::setShowFloatingHUD(bool value) { assign(settings_.showFloatingHUD, value, &MacAppState::showFloatingHUDChanged); }
// These flags, like the sheet, stats and banner below, are members of the state rather than of
// settings_, so they never reach a job's RequestSettings.
void MacAppState::setIsScreenRecordingAutoShrinkEnabled(bool value) { assign(isScreenRecordingAutoShrinkEnabled_, value, &MacAppState::isScreenRecordingAutoShrinkEnabledChanged); }
void MacAppState::setIsCustomWatchFolderEnabled(bool value) { assign(isCustomWatchFolderEnabled_, value, &MacAppState::isCustomWatchFolderEnabledChanged); }
void MacAppState::setIsClipboardAutoMonitorEnabled(bool value) { assign(isClipboardAutoMonitorEnabled_, value, &MacAppState::isClipboardAutoMonitorEnabledChanged); }
// Items, thumbnails and the processing flag live in the queue, so these setters hand the value
// over instead of assigning it here.
void MacAppState::setItems(const QList<TamsioMac::CompressionTaskItem>& value) { queue_.setItems(value); }
void MacAppState::setThumbnails(const TamsioMac::ThumbnailMap& value) { queue_.setThumbnails(value); }
void MacAppState::setIsPinnedOnTop(bool value) { assign(isPinnedOnTop_, value, &MacAppState::isPinnedOnTopChanged); }
void MacAppState::setIsProcessingQueue(bool value) { queue_.setProcessing(value); }
void MacAppState::setIsGeneratingPreview(bool value) { assign(isGeneratingPreview_, value, &MacAppState::isGeneratingPreviewChanged); }
void MacAppState::setIsGeneratingSample(bool value) { assign(isGeneratingSample_, value, &MacAppState::isGeneratingSampleChanged); }
void MacAppState::setActiveSheet(const std::optional<TamsioMac::ActiveMacSheet>& value) { assign(activeSheet_, value, &MacAppState::activeSheetChanged); }
void MacAppState::setStats(const TamsioMac::CumulativeStats& value) { assign(stats_, value, &MacAppState::statsChanged); }
void MacAppState::setBannerNotice(const std::optional<QString>& value) { assign(bannerNotice_, value, &MacAppState::bannerNoticeChanged); }

void MacAppState::togglePinOnTop() {
    // The property flips first, then the windows get its new value.
    setIsPinnedOnTop(!isPinnedOnTop_);
    services_.windows->applyPinnedOnTop(isPinnedOnTop_);
}

// Missing or unreadable statistics leave the counters as they are, and the stored bytes alone.
void MacAppState::loadStats() {
    // Waiting first lets a statistics write still running in the background land before the read.
    waitForStoredPreferences();
    const QVariant stored = openPreferences()->value(PreferenceKey::cumulativeStats);
    if (!stored.isValid()) return;
    if (const auto decoded = decodeCumulativeStats(stored.toByteArray())) setStats(*decoded);
}

// The counters are encoded now, as they stand, and the write itself happens in the background.
void MacAppState::saveStats() { storePreferenceInBackground(PreferenceKey::cumulativeStats, encodeJSON(stats_)); }

} // namespace TamsioMac
