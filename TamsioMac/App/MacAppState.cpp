#include "TamsioMac/App/MacAppState.h"

#include "TamsioMac/App/AppPreferences.h"
#include "TamsioMac/Models/RawValueText.h"

#include <QPointer>

namespace TamsioMac {

MacAppState::MacAppState(MacAppServices services, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      clipboard_(services_.makeClipboard()),
      watchFolder_(services_.makeWatchFolder()),
      queue_(EngineSet{videoCompressor_, imageCompressor_, pdfCompressor_, audioCompressor_}, jobThreads(),
             *services_.thumbnails, *services_.analytics, queueReports()),
      automation_(*watchFolder_, *clipboard_, *services_.openPanel, *services_.analytics),
      quitOnCloseMainWindow_(openPreferences()->value(PreferenceKey::quitOnCloseMain, false).toBool()) {
    connectQueue();
    connectAutomation();
    loadStats();
    services_.dropShelf->configure([state = QPointer<MacAppState>(this)](const QList<QUrl>& urls, DropPresetZone zone) {
        if (state) state->enqueueFromDropZone(urls, zone);
    });
    services_.analytics->track(QStringLiteral("app_launched"));
}

MacAppState::~MacAppState() = default;

void MacAppState::setUniversalMode(UniversalVeskMode value) {
    if (universalMode_ == value) return;
    universalMode_ = value;
    emit universalModeChanged();
    services_.analytics->track(QStringLiteral("mode_switched"), {{QStringLiteral("mode"), rawValueText(value)}});
}

// Written on every assignment, changed or not, so the stored flag always follows the switch.
void MacAppState::setQuitOnCloseMainWindow(bool value) {
    const bool changed = quitOnCloseMainWindow_ != value;
    quitOnCloseMainWindow_ = value;
    if (changed) emit quitOnCloseMainWindowChanged();
    auto preferences = openPreferences();
    preferences->setValue(PreferenceKey::quitOnCloseMain, value);
    preferences->sync();
}

void MacAppState::setClipboardFilter(const ClipboardWatchFilter& value) {
    assign(clipboardFilter_, value, &MacAppState::clipboardFilterChanged);
    clipboard_->setFilter(value);
}

void MacAppState::setPreferLosslessMOVRemux(bool value) { assign(preferLosslessMOVRemux_, value, &MacAppState::preferLosslessMOVRemuxChanged); }
void MacAppState::setTargetMBPick(TamsioMac::MacTargetMBQuickPick value) { assign(targetMBPick_, value, &MacAppState::targetMBPickChanged); }
void MacAppState::setCustomTargetMB(double value) { assign(customTargetMB_, value, &MacAppState::customTargetMBChanged); }
void MacAppState::setArchivePreset(VideoCore::ArchiveQualityPreset value) { assign(archivePreset_, value, &MacAppState::archivePresetChanged); }
void MacAppState::setVideoCodec(VideoCore::VideoCodecChoice value) { assign(videoCodec_, value, &MacAppState::videoCodecChanged); }
void MacAppState::setResolutionCap(VideoCore::VideoResolutionCap value) { assign(resolutionCap_, value, &MacAppState::resolutionCapChanged); }
void MacAppState::setPreserve60FPS(bool value) { assign(preserve60FPS_, value, &MacAppState::preserve60FPSChanged); }
void MacAppState::setStripGPSOnShare(bool value) { assign(stripGPSOnShare_, value, &MacAppState::stripGPSOnShareChanged); }
void MacAppState::setImagePreset(VideoCore::ImageCompressionPreset value) { assign(imagePreset_, value, &MacAppState::imagePresetChanged); }
void MacAppState::setImageOutputFormat(VideoCore::ImageOutputFormat value) { assign(imageOutputFormat_, value, &MacAppState::imageOutputFormatChanged); }
void MacAppState::setPdfPreset(VideoCore::PDFCompressionPreset value) { assign(pdfPreset_, value, &MacAppState::pdfPresetChanged); }
void MacAppState::setAudioPreset(VideoCore::AudioCompressionPreset value) { assign(audioPreset_, value, &MacAppState::audioPresetChanged); }
void MacAppState::setOutputStrategy(TamsioMac::OutputSaveStrategy value) { assign(outputStrategy_, value, &MacAppState::outputStrategyChanged); }
void MacAppState::setAppearanceMode(TamsioMac::AppAppearanceMode value) { assign(appearanceMode_, value, &MacAppState::appearanceModeChanged); }
void MacAppState::setSelectedSettingsTab(TamsioMac::SettingsTab value) { assign(selectedSettingsTab_, value, &MacAppState::selectedSettingsTabChanged); }
void MacAppState::setShowFormatBarInHUD(bool value) { assign(showFormatBarInHUD_, value, &MacAppState::showFormatBarInHUDChanged); }
void MacAppState::setAutoCopyToClipboard(bool value) { assign(autoCopyToClipboard_, value, &MacAppState::autoCopyToClipboardChanged); }
void MacAppState::setShowFloatingHUD(bool value) { assign(showFloatingHUD_, value, &MacAppState::showFloatingHUDChanged); }
void MacAppState::setIsScreenRecordingAutoShrinkEnabled(bool value) { assign(isScreenRecordingAutoShrinkEnabled_, value, &MacAppState::isScreenRecordingAutoShrinkEnabledChanged); }
void MacAppState::setIsCustomWatchFolderEnabled(bool value) { assign(isCustomWatchFolderEnabled_, value, &MacAppState::isCustomWatchFolderEnabledChanged); }
void MacAppState::setIsClipboardAutoMonitorEnabled(bool value) { assign(isClipboardAutoMonitorEnabled_, value, &MacAppState::isClipboardAutoMonitorEnabledChanged); }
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
    setIsPinnedOnTop(!isPinnedOnTop_);
    services_.windows->applyPinnedOnTop(isPinnedOnTop_);
}

// Missing or unreadable statistics leave the counters as they are, and the stored bytes alone.
void MacAppState::loadStats() {
    const QVariant stored = openPreferences()->value(PreferenceKey::cumulativeStats);
    if (!stored.isValid()) return;
    if (const auto decoded = decodeCumulativeStats(stored.toByteArray())) setStats(*decoded);
}

void MacAppState::saveStats() {
    auto preferences = openPreferences();
    preferences->setValue(PreferenceKey::cumulativeStats, encodeJSON(stats_));
    preferences->sync();
}

} // namespace TamsioMac
