#pragma once

#include "TamsioMac/App/AutomationWatches.h"
#include "TamsioMac/App/EngineRequests.h"
#include "TamsioMac/App/MacAppServices.h"
#include "TamsioMac/App/MacAppSettings.h"
#include "TamsioMac/App/ProcessingQueue.h"
#include "TamsioMac/Models/ActiveMacSheet.h"
#include "TamsioMac/Models/AppAppearanceMode.h"
#include "TamsioMac/Models/ClipboardWatchFilter.h"
#include "TamsioMac/Models/CompressionTaskItem.h"
#include "TamsioMac/Models/CumulativeStats.h"
#include "TamsioMac/Models/DropPresetZone.h"
#include "TamsioMac/Models/MacTargetMBQuickPick.h"
#include "TamsioMac/Models/OutputSaveStrategy.h"
#include "TamsioMac/Models/SettingsTab.h"
#include "TamsioMac/Models/UniversalVeskMode.h"
#include "VideoCore/Audio/AudioCompressor.h"
#include "VideoCore/Engine/HardwareVideoCompressor.h"
#include "VideoCore/Image/ImageCompressor.h"
#include "VideoCore/PDF/PDFCompressor.h"
#include "VideoCore/SampleVideo/SyntheticVideoGenerator.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QThreadPool>
#include <QUrl>
#include <QUuid>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

namespace TamsioMac {

// The app's one state object: every setting, the queue's items and their thumbnails, the
// automation switches, the flags of work in progress, the sheet, the banner and the lifetime
// statistics. It lives on the GUI thread for the whole run; every property notifies on change.
//
// It owns parts with one concern each: the user's settings with their defaults and stored keys
// (MacAppSettings), the item list and its processing (ProcessingQueue) and the automations that
// find files by themselves (AutomationWatches). Its own operations are spread over files by
// concern (MacAppStateIntake.cpp, MacAppStateCompletion.cpp, ...); this file and MacAppState.cpp
// hold the properties, start-up and persistence.
class MacAppState final : public QObject {
    Q_OBJECT
    Q_PROPERTY(TamsioMac::UniversalVeskMode universalMode READ universalMode WRITE setUniversalMode NOTIFY universalModeChanged)
    Q_PROPERTY(bool preferLosslessMOVRemux READ preferLosslessMOVRemux WRITE setPreferLosslessMOVRemux NOTIFY preferLosslessMOVRemuxChanged)
    Q_PROPERTY(TamsioMac::MacTargetMBQuickPick targetMBPick READ targetMBPick WRITE setTargetMBPick NOTIFY targetMBPickChanged)
    Q_PROPERTY(double customTargetMB READ customTargetMB WRITE setCustomTargetMB NOTIFY customTargetMBChanged)
    Q_PROPERTY(VideoCore::ArchiveQualityPreset archivePreset READ archivePreset WRITE setArchivePreset NOTIFY archivePresetChanged)
    Q_PROPERTY(VideoCore::VideoCodecChoice videoCodec READ videoCodec WRITE setVideoCodec NOTIFY videoCodecChanged)
    Q_PROPERTY(VideoCore::VideoResolutionCap resolutionCap READ resolutionCap WRITE setResolutionCap NOTIFY resolutionCapChanged)
    Q_PROPERTY(bool preserve60FPS READ preserve60FPS WRITE setPreserve60FPS NOTIFY preserve60FPSChanged)
    Q_PROPERTY(bool stripGPSOnShare READ stripGPSOnShare WRITE setStripGPSOnShare NOTIFY stripGPSOnShareChanged)
    Q_PROPERTY(VideoCore::ImageCompressionPreset imagePreset READ imagePreset WRITE setImagePreset NOTIFY imagePresetChanged)
    Q_PROPERTY(VideoCore::ImageOutputFormat imageOutputFormat READ imageOutputFormat WRITE setImageOutputFormat NOTIFY imageOutputFormatChanged)
    Q_PROPERTY(VideoCore::PDFCompressionPreset pdfPreset READ pdfPreset WRITE setPdfPreset NOTIFY pdfPresetChanged)
    Q_PROPERTY(VideoCore::AudioCompressionPreset audioPreset READ audioPreset WRITE setAudioPreset NOTIFY audioPresetChanged)
    Q_PROPERTY(TamsioMac::OutputSaveStrategy outputStrategy READ outputStrategy WRITE setOutputStrategy NOTIFY outputStrategyChanged)
    Q_PROPERTY(TamsioMac::AppAppearanceMode appearanceMode READ appearanceMode WRITE setAppearanceMode NOTIFY appearanceModeChanged)
    Q_PROPERTY(TamsioMac::SettingsTab selectedSettingsTab READ selectedSettingsTab WRITE setSelectedSettingsTab NOTIFY selectedSettingsTabChanged)
    Q_PROPERTY(bool showFormatBarInHUD READ showFormatBarInHUD WRITE setShowFormatBarInHUD NOTIFY showFormatBarInHUDChanged)
    Q_PROPERTY(bool quitOnCloseMainWindow READ quitOnCloseMainWindow WRITE setQuitOnCloseMainWindow NOTIFY quitOnCloseMainWindowChanged)
    Q_PROPERTY(TamsioMac::ClipboardWatchFilter clipboardFilter READ clipboardFilter WRITE setClipboardFilter NOTIFY clipboardFilterChanged)
    Q_PROPERTY(bool autoCopyToClipboard READ autoCopyToClipboard WRITE setAutoCopyToClipboard NOTIFY autoCopyToClipboardChanged)
    Q_PROPERTY(bool showFloatingHUD READ showFloatingHUD WRITE setShowFloatingHUD NOTIFY showFloatingHUDChanged)
    Q_PROPERTY(bool isScreenRecordingAutoShrinkEnabled READ isScreenRecordingAutoShrinkEnabled WRITE setIsScreenRecordingAutoShrinkEnabled NOTIFY isScreenRecordingAutoShrinkEnabledChanged)
    Q_PROPERTY(bool isCustomWatchFolderEnabled READ isCustomWatchFolderEnabled WRITE setIsCustomWatchFolderEnabled NOTIFY isCustomWatchFolderEnabledChanged)
    Q_PROPERTY(bool isClipboardAutoMonitorEnabled READ isClipboardAutoMonitorEnabled WRITE setIsClipboardAutoMonitorEnabled NOTIFY isClipboardAutoMonitorEnabledChanged)
    Q_PROPERTY(QList<TamsioMac::CompressionTaskItem> items READ items WRITE setItems NOTIFY itemsChanged)
    Q_PROPERTY(TamsioMac::ThumbnailMap thumbnails READ thumbnails WRITE setThumbnails NOTIFY thumbnailsChanged)
    Q_PROPERTY(bool isPinnedOnTop READ isPinnedOnTop WRITE setIsPinnedOnTop NOTIFY isPinnedOnTopChanged)
    Q_PROPERTY(bool isProcessingQueue READ isProcessingQueue WRITE setIsProcessingQueue NOTIFY isProcessingQueueChanged)
    Q_PROPERTY(bool isGeneratingPreview READ isGeneratingPreview WRITE setIsGeneratingPreview NOTIFY isGeneratingPreviewChanged)
    Q_PROPERTY(bool isGeneratingSample READ isGeneratingSample WRITE setIsGeneratingSample NOTIFY isGeneratingSampleChanged)
    Q_PROPERTY(std::optional<TamsioMac::ActiveMacSheet> activeSheet READ activeSheet WRITE setActiveSheet NOTIFY activeSheetChanged)
    Q_PROPERTY(TamsioMac::CumulativeStats stats READ stats WRITE setStats NOTIFY statsChanged)
    Q_PROPERTY(std::optional<QString> bannerNotice READ bannerNotice WRITE setBannerNotice NOTIFY bannerNoticeChanged)

public:
    // Start-up, in this order: the clipboard service, the folder watchers (restoring their
    // folders), the settings' defaults, the stored statistics, the drop shelf's connection, and
    // the "app_launched" event. No property observer runs during it.
    explicit MacAppState(MacAppServices services, QObject* parent = nullptr);
    ~MacAppState() override;

    TamsioMac::UniversalVeskMode universalMode() const { return settings_.universalMode; }
    bool preferLosslessMOVRemux() const { return settings_.preferLosslessMOVRemux; }
    TamsioMac::MacTargetMBQuickPick targetMBPick() const { return settings_.targetMBPick; }
    double customTargetMB() const { return settings_.customTargetMB; }
    VideoCore::ArchiveQualityPreset archivePreset() const { return settings_.archivePreset; }
    VideoCore::VideoCodecChoice videoCodec() const { return settings_.videoCodec; }
    VideoCore::VideoResolutionCap resolutionCap() const { return settings_.resolutionCap; }
    bool preserve60FPS() const { return settings_.preserve60FPS; }
    bool stripGPSOnShare() const { return settings_.stripGPSOnShare; }
    VideoCore::ImageCompressionPreset imagePreset() const { return settings_.imagePreset; }
    VideoCore::ImageOutputFormat imageOutputFormat() const { return settings_.imageOutputFormat; }
    VideoCore::PDFCompressionPreset pdfPreset() const { return settings_.pdfPreset; }
    VideoCore::AudioCompressionPreset audioPreset() const { return settings_.audioPreset; }
    TamsioMac::OutputSaveStrategy outputStrategy() const { return settings_.outputStrategy; }
    TamsioMac::AppAppearanceMode appearanceMode() const { return settings_.appearanceMode; }
    TamsioMac::SettingsTab selectedSettingsTab() const { return settings_.selectedSettingsTab; }
    bool showFormatBarInHUD() const { return settings_.showFormatBarInHUD; }
    bool quitOnCloseMainWindow() const { return settings_.quitOnCloseMainWindow.value; }
    const TamsioMac::ClipboardWatchFilter& clipboardFilter() const { return settings_.clipboardFilter; }
    bool autoCopyToClipboard() const { return settings_.autoCopyToClipboard; }
    bool showFloatingHUD() const { return settings_.showFloatingHUD; }
    bool isScreenRecordingAutoShrinkEnabled() const { return isScreenRecordingAutoShrinkEnabled_; }
    bool isCustomWatchFolderEnabled() const { return isCustomWatchFolderEnabled_; }
    bool isClipboardAutoMonitorEnabled() const { return isClipboardAutoMonitorEnabled_; }
    const QList<TamsioMac::CompressionTaskItem>& items() const { return queue_.items(); }
    const TamsioMac::ThumbnailMap& thumbnails() const { return queue_.thumbnails(); }
    bool isPinnedOnTop() const { return isPinnedOnTop_; }
    bool isProcessingQueue() const { return queue_.isProcessing(); }
    bool isGeneratingPreview() const { return isGeneratingPreview_; }
    bool isGeneratingSample() const { return isGeneratingSample_; }
    const std::optional<TamsioMac::ActiveMacSheet>& activeSheet() const { return activeSheet_; }
    const TamsioMac::CumulativeStats& stats() const { return stats_; }
    const std::optional<QString>& bannerNotice() const { return bannerNotice_; }

    void setUniversalMode(TamsioMac::UniversalVeskMode value);
    void setPreferLosslessMOVRemux(bool value);
    void setTargetMBPick(TamsioMac::MacTargetMBQuickPick value);
    void setCustomTargetMB(double value);
    void setArchivePreset(VideoCore::ArchiveQualityPreset value);
    void setVideoCodec(VideoCore::VideoCodecChoice value);
    void setResolutionCap(VideoCore::VideoResolutionCap value);
    void setPreserve60FPS(bool value);
    void setStripGPSOnShare(bool value);
    void setImagePreset(VideoCore::ImageCompressionPreset value);
    void setImageOutputFormat(VideoCore::ImageOutputFormat value);
    void setPdfPreset(VideoCore::PDFCompressionPreset value);
    void setAudioPreset(VideoCore::AudioCompressionPreset value);
    void setOutputStrategy(TamsioMac::OutputSaveStrategy value);
    void setAppearanceMode(TamsioMac::AppAppearanceMode value);
    void setSelectedSettingsTab(TamsioMac::SettingsTab value);
    void setShowFormatBarInHUD(bool value);
    void setQuitOnCloseMainWindow(bool value);
    void setClipboardFilter(const TamsioMac::ClipboardWatchFilter& value);
    void setAutoCopyToClipboard(bool value);
    void setShowFloatingHUD(bool value);
    void setIsScreenRecordingAutoShrinkEnabled(bool value);
    void setIsCustomWatchFolderEnabled(bool value);
    void setIsClipboardAutoMonitorEnabled(bool value);
    void setItems(const QList<TamsioMac::CompressionTaskItem>& value);
    void setThumbnails(const TamsioMac::ThumbnailMap& value);
    void setIsPinnedOnTop(bool value);
    void setIsProcessingQueue(bool value);
    void setIsGeneratingPreview(bool value);
    void setIsGeneratingSample(bool value);
    void setActiveSheet(const std::optional<TamsioMac::ActiveMacSheet>& value);
    void setStats(const TamsioMac::CumulativeStats& value);
    void setBannerNotice(const std::optional<QString>& value);

    // Flips `isPinnedOnTop` and raises the visible standard windows above others, or lowers them.
    void togglePinOnTop();
    // Stores `stats` in the preferences, on a thread of its own (a write waits for the disk); the
    // completion of an item calls it after counting.
    void saveStats();

    // Intake (MacAppStateIntake.cpp). The open panel, for files and for a folder; a choice is
    // taken in like a drop.
    void pickFilesInteractively();
    void pickFolderInteractively();
    // Expands folders into the supported files they hold and queues one item per file, newest
    // first, keeping at most `maximumItems`: finished items make room, the oldest first; files
    // that find none are left out and the notice says how many. URLs that are not local files
    // are ignored; files whose names are not UTF-8 text are left out and the notice says so.
    // However many files come, the items change once.
    void enqueueURLs(const QList<QUrl>& urls, std::optional<DropPresetZone> overridePreset = std::nullopt,
                     bool fromWatchFolder = false, bool fromClipboard = false, bool fromDropZone = false);
    // Files dropped on a zone of the floating drop shelf.
    void enqueueFromDropZone(const QList<QUrl>& urls, DropPresetZone preset);
    static constexpr int maximumItems = ProcessingQueue::maximumItems;

    // The processing queue (ProcessingQueue): one loop, one job at a time, oldest queued item
    // first. The jobs run off the GUI thread; everything they report arrives back on it.
    void startQueueIfNeeded();
    // Stops taking items and marks the running one cancelled. A video job stops; an image, PDF or
    // audio job runs to its end and is then recorded as usual.
    void cancelQueue();
    void clearCompleted();
    // The threads the engine's jobs run on: the queue's, the preview's and the samples'. Not the
    // application's shared pool, whose threads the painter borrows to fill large areas: a job of
    // minutes there would hold up every paint of a machine with a core or two.
    static QThreadPool& jobThreads();
    // The heap arenas the app's threads share (VideoCore::limitHeapArenas, set by the entry). After
    // five rounds of forty 12-megapixel photos and a clear, the app stayed 23 MB above its size at
    // start with one arena, 50 MB with two, and 450 MB with glibc's arena per thread. Small blocks
    // come from each thread's own cache either way.
    static constexpr int heapArenas = 1;
    // The threads each image operation of the app may use (VideoCore::ImageCompressor::
    // setThreadsPerOperation, set by the entry): half the cores, at least one. The thumbnails run
    // beside a job, and each operation took a thread per core by default, all of them sharing one
    // heap: on eight CPUs, forty 12-megapixel photos took 5.3-5.8 s that way, 3.9-4.3 s with half.
    static int imageThreadsPerOperation();
    void recompressAllWithCurrentSettings();
    int completedCount() const;
    std::int64_t sessionSavedBytes() const;

    // Result actions (MacAppStateActions.cpp).
    void reprocessItem(const CompressionTaskItem& item, const QuickReprocessAction& action, bool fromHUD);
    void copyItemToClipboard(const CompressionTaskItem& item);
    void moveOriginalToTrash(const CompressionTaskItem& item);
    void revealInFinder(const QUrl& url);

    // Sample demos (MacAppStateSamples.cpp): each makes its sample file off the GUI thread and
    // queues it; one at a time, `isGeneratingSample` meanwhile.
    void runSampleVideoDemo();
    void runSampleScreenshotDemo();
    void runSamplePDFDemo();

    // The five-second preview and the automation switches (MacAppStateAutomation.cpp).
    // Compresses five seconds from the middle of a video item off the GUI thread and shows them
    // beside the source in the compare sheet; one preview at a time, other kinds are ignored.
    void runFiveSecondPreview(const CompressionTaskItem& item);
    // The open panel for a watched folder; a chosen folder is saved and its watch switched on.
    void chooseScreenCaptureFolder();
    void chooseCustomWatchFolder();
    // Each switch may end up off although on was asked for: its flag always tells whether the
    // watch really runs.
    void setScreenRecordingAutoShrinkEnabled(bool enabled);
    void setCustomWatchFolderEnabled(bool enabled);
    void setClipboardAutoMonitorEnabled(bool enabled);

    ClipboardHandling& clipboard() { return *clipboard_; }
    FolderWatching& watchFolder() { return *watchFolder_; }
    const MacAppServices& services() const { return services_; }

    const VideoCore::HardwareVideoCompressor& videoCompressor() const { return videoCompressor_; }
    const VideoCore::ImageCompressor& imageCompressor() const { return imageCompressor_; }
    const VideoCore::PDFCompressor& pdfCompressor() const { return pdfCompressor_; }
    const VideoCore::AudioCompressor& audioCompressor() const { return audioCompressor_; }
    const VideoCore::SyntheticVideoGenerator& sampleGenerator() const { return sampleGenerator_; }

signals:
    void universalModeChanged();
    void preferLosslessMOVRemuxChanged();
    void targetMBPickChanged();
    void customTargetMBChanged();
    void archivePresetChanged();
    void videoCodecChanged();
    void resolutionCapChanged();
    void preserve60FPSChanged();
    void stripGPSOnShareChanged();
    void imagePresetChanged();
    void imageOutputFormatChanged();
    void pdfPresetChanged();
    void audioPresetChanged();
    void outputStrategyChanged();
    void appearanceModeChanged();
    void selectedSettingsTabChanged();
    void showFormatBarInHUDChanged();
    void quitOnCloseMainWindowChanged();
    void clipboardFilterChanged();
    void autoCopyToClipboardChanged();
    void showFloatingHUDChanged();
    void isScreenRecordingAutoShrinkEnabledChanged();
    void isCustomWatchFolderEnabledChanged();
    void isClipboardAutoMonitorEnabledChanged();
    void itemsChanged();
    void thumbnailsChanged();
    void isPinnedOnTopChanged();
    void isProcessingQueueChanged();
    void isGeneratingPreviewChanged();
    void isGeneratingSampleChanged();
    void activeSheetChanged();
    void statsChanged();
    void bannerNoticeChanged();

private:
    void loadStats();
    void connectQueue();
    void connectAutomation();
    // Where the automations hand their new files: into intake, marked with where they came from.
    void takeInFoundFiles(const QList<QUrl>& urls, bool fromClipboard);
    struct MediaExpansion {
        QList<QPair<QUrl, MediaKind>> files;
        // Media files whose names are not UTF-8 text, as far as they can be shown.
        QStringList namesNotUTF8;
    };
    MediaExpansion expandSupportedMediaFiles(const QList<QUrl>& urls) const;
    static QString queueFullNotice(qsizetype leftOut);
    static QString namesNotUTF8Notice(const QStringList& names);
    ProcessingQueue::JobReports queueReports();
    void recordSuccess(const QUuid& id, const JobOutcome& outcome, const PlacedOutput& placed);
    void updateCompletedItem(const QUuid& id, const QUrl& outputURL, std::int64_t compressedBytes, double elapsed,
                             const QString& badge, const std::optional<QuickReprocessAction>& appliedAction,
                             bool hadGPS, bool strippedGPS);
    template <typename Make>
    void runSampleDemo(MediaKind kind, Make make);
    void finishSampleDemo(MediaKind kind, const std::optional<std::filesystem::path>& file,
                          const std::optional<QString>& notice);
    RequestSettings requestSettings() const;
    // Every setter's body: stores `value` and notifies when it differs from `field`; a stored setting
    // is also written to the preferences, changed or not. True when the value changed.
    template <typename T, typename V>
    bool assign(T& field, V&& value, void (MacAppState::*changed)());

    MacAppServices services_;
    std::unique_ptr<ClipboardHandling> clipboard_;
    std::unique_ptr<FolderWatching> watchFolder_;
    VideoCore::HardwareVideoCompressor videoCompressor_;
    VideoCore::ImageCompressor imageCompressor_;
    VideoCore::PDFCompressor pdfCompressor_;
    VideoCore::AudioCompressor audioCompressor_;
    VideoCore::SyntheticVideoGenerator sampleGenerator_;
    ProcessingQueue queue_;
    AutomationWatches automation_;

    MacAppSettings settings_;
    bool isScreenRecordingAutoShrinkEnabled_ = false;
    bool isCustomWatchFolderEnabled_ = false;
    bool isClipboardAutoMonitorEnabled_ = false;
    bool isPinnedOnTop_ = false;
    bool isGeneratingPreview_ = false;
    bool isGeneratingSample_ = false;
    std::optional<TamsioMac::ActiveMacSheet> activeSheet_;
    TamsioMac::CumulativeStats stats_;
    std::optional<QString> bannerNotice_;
};

template <typename T, typename V>
bool MacAppState::assign(T& field, V&& value, void (MacAppState::*changed)()) {
    if constexpr (isStoredSetting<T>) {
        const bool isNew = assign(field.value, std::forward<V>(value), changed);
        store(field);
        return isNew;
    } else {
        if (field == value) return false;
        field = std::forward<V>(value);
        emit(this->*changed)();
        return true;
    }
}

} // namespace TamsioMac
