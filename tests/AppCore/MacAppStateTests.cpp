/*
 * Checks MacAppState built over fake services: its first-launch values, which values survive a
 * relaunch through the preferences, when it reports analytics events and change signals, and how
 * it reaches the clipboard, window and drop-shelf services. The fixture clears the preferences and
 * keeps its own QSettings handle on them. Its preferences helper calls waitForStoredPreferences
 * and syncs before each use, so checks read the file as the state has written it. Relaunches build
 * another state over the same preferences.
 */
#include "AppSupport/FakeServices.h"
#include "TamsioMac/App/AppPreferences.h"
#include "TamsioMac/App/MacAppState.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSignalSpy>

#include <atomic>
#include <thread>

using namespace TamsioMac;
using TamsioTest::FakeServices;

namespace {

class MacAppStateTest : public ::testing::Test {
protected:
    void SetUp() override { preferences_ = TamsioTest::clearedPreferences(); }

    std::unique_ptr<MacAppState> makeState() { return std::make_unique<MacAppState>(fakes_.services()); }
    // Called before every check rather than once, because the state's writes may still be under
    // way when a test reaches it.
    QSettings& preferences() {
        waitForStoredPreferences();
        preferences_->sync();
        return *preferences_;
    }

    FakeServices fakes_;
    std::unique_ptr<QSettings> preferences_;
};

TEST_F(MacAppStateTest, FirstLaunchStartsFromTheDefaultsAndSaysHelloOnce) {
    const auto state = makeState();
    EXPECT_EQ(state->universalMode(), UniversalVeskMode::smartVesk);
    EXPECT_FALSE(state->preferLosslessMOVRemux());
    EXPECT_EQ(state->targetMBPick(), MacTargetMBQuickPick::githubDiscord10);
    EXPECT_EQ(state->customTargetMB(), 10.0);
    EXPECT_EQ(state->archivePreset(), VideoCore::ArchiveQualityPreset::balanced);
    EXPECT_EQ(state->videoCodec(), VideoCore::VideoCodecChoice::h264);
    EXPECT_EQ(state->resolutionCap(), VideoCore::VideoResolutionCap::automatic);
    EXPECT_TRUE(state->preserve60FPS());
    EXPECT_TRUE(state->stripGPSOnShare());
    EXPECT_EQ(state->imagePreset(), VideoCore::ImageCompressionPreset::balanced);
    EXPECT_EQ(state->imageOutputFormat(), VideoCore::ImageOutputFormat::smart);
    EXPECT_EQ(state->pdfPreset(), VideoCore::PDFCompressionPreset::balanced);
    EXPECT_EQ(state->audioPreset(), VideoCore::AudioCompressionPreset::balanced);
    EXPECT_EQ(state->outputStrategy(), OutputSaveStrategy::besideSource);
    EXPECT_EQ(state->appearanceMode(), AppAppearanceMode::system);
    EXPECT_EQ(state->selectedSettingsTab(), SettingsTab::general);
    EXPECT_TRUE(state->showFormatBarInHUD());
    EXPECT_FALSE(state->quitOnCloseMainWindow());
    EXPECT_EQ(state->clipboardFilter(), (ClipboardWatchFilter{true, true, false, true, false, false}));
    EXPECT_EQ(state->clipboard().filter(), state->clipboardFilter());
    EXPECT_TRUE(state->autoCopyToClipboard());
    EXPECT_TRUE(state->showFloatingHUD());
    EXPECT_FALSE(state->isScreenRecordingAutoShrinkEnabled());
    EXPECT_FALSE(state->isCustomWatchFolderEnabled());
    EXPECT_FALSE(state->isClipboardAutoMonitorEnabled());
    EXPECT_TRUE(state->items().isEmpty());
    EXPECT_TRUE(state->thumbnails().isEmpty());
    EXPECT_FALSE(state->isPinnedOnTop());
    EXPECT_FALSE(state->isProcessingQueue());
    EXPECT_FALSE(state->isGeneratingPreview());
    EXPECT_FALSE(state->isGeneratingSample());
    EXPECT_EQ(state->activeSheet(), std::nullopt);
    EXPECT_EQ(state->stats(), CumulativeStats{});
    EXPECT_EQ(state->bannerNotice(), std::nullopt);

    // Exactly one analytics event is sent at construction, named "app_launched" and without
    // parameters.
    ASSERT_EQ(fakes_.analytics.events.size(), 1);
    EXPECT_EQ(fakes_.analytics.events[0].first, "app_launched");
    EXPECT_TRUE(fakes_.analytics.events[0].second.isEmpty());
    // A first launch writes neither the quit flag nor the statistics.
    EXPECT_FALSE(preferences().contains(PreferenceKey::quitOnCloseMain));
    EXPECT_FALSE(preferences().contains(PreferenceKey::cumulativeStats));
}

TEST_F(MacAppStateTest, StoredFlagAndStatisticsSurviveARelaunch) {
    {
        const auto state = makeState();
        state->setQuitOnCloseMainWindow(true);
        // setStats alone does not store; the relaunch reads back what saveStats wrote.
        state->setStats(CumulativeStats{3, 4'000'000, 1, 1, 1, 0});
        state->saveStats();
    }
    const auto relaunched = makeState();
    EXPECT_TRUE(relaunched->quitOnCloseMainWindow());
    EXPECT_EQ(relaunched->stats(), (CumulativeStats{3, 4'000'000, 1, 1, 1, 0}));
    // Only these two persist.
    relaunched->setUniversalMode(UniversalVeskMode::targetMB);
    // A mode change made in the relaunched state is not seen by a third launch.
    EXPECT_EQ(makeState()->universalMode(), UniversalVeskMode::smartVesk);
}

TEST_F(MacAppStateTest, UnreadableStatisticsStartAtZeroAndAreLeftUntilTheNextSave) {
    // Stored under the statistics key as text the state does not accept as statistics.
    const QByteArray damaged = R"({"totalFilesProcessed":3,"totalBytesSaved":10})";
    preferences().setValue(PreferenceKey::cumulativeStats, damaged);
    preferences().sync();

    const auto state = makeState();
    EXPECT_EQ(state->stats(), CumulativeStats{});
    // The launch leaves the stored value byte for byte; only the next saveStats replaces it.
    EXPECT_EQ(preferences().value(PreferenceKey::cumulativeStats).toByteArray(), damaged);

    state->setStats(CumulativeStats{1, 500, 0, 1, 0, 0});
    state->saveStats();
    EXPECT_EQ(decodeCumulativeStats(preferences().value(PreferenceKey::cumulativeStats).toByteArray()),
              (CumulativeStats{1, 500, 0, 1, 0, 0}));
}

// A write of the preferences waits for the disk, and for any other writer of the file: counting a
// finished item never makes the window wait for it, nor does reading the preferences meanwhile,
// and the last count is what is stored.
TEST_F(MacAppStateTest, StatisticsAreStoredWithoutWaitingForTheFile) {
    const auto state = makeState();
    // Reading the quit flag before the lock is taken makes the later read one of a value read
    // before.
    EXPECT_FALSE(readPreference(PreferenceKey::quitOnCloseMain).isValid());
    const QString file = preferences().fileName();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    // Holding the lock file beside the preferences file stands for another writer; tryLock(0)
    // returns at once instead of waiting.
    QLockFile otherWriter(file + QStringLiteral(".lock"));
    ASSERT_TRUE(otherWriter.tryLock(0));
    std::atomic<bool> released = false;
    // Unlocks after 300 ms and sets released first, so a save or read blocked on the lock would
    // return only after released is true.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        released = true;
        otherWriter.unlock();
    });
    // Three saves in a row, each of which must return while the lock is still held.
    for (std::int64_t files = 1; files <= 3; ++files) {
        state->setStats(CumulativeStats{files, files * 100, files, 0, 0, 0});
        state->saveStats();
    }
    EXPECT_FALSE(released) << "saving waited for the file's lock";
    // Reading a value read before, as every analytics event does, never waits for that write either.
    EXPECT_FALSE(readPreference(PreferenceKey::quitOnCloseMain).isValid());
    EXPECT_FALSE(released) << "reading waited for the statistics being written";
    releaser.join();

    // Once the lock is gone the stored statistics are those of the third save, {3, 300, 3, 0, 0,
    // 0}, not an earlier one.
    EXPECT_EQ(decodeCumulativeStats(preferences().value(PreferenceKey::cumulativeStats).toByteArray()),
              (CumulativeStats{3, 300, 3, 0, 0, 0}));
}

TEST_F(MacAppStateTest, ModeSwitchedOnlyOnAChange) {
    const auto state = makeState();
    QSignalSpy changed(state.get(), &MacAppState::universalModeChanged);
    // Setting the current mode sends neither an event nor a signal.
    state->setUniversalMode(UniversalVeskMode::smartVesk);
    EXPECT_EQ(fakes_.analytics.count("mode_switched"), 0);
    EXPECT_EQ(changed.count(), 0);

    state->setUniversalMode(UniversalVeskMode::targetMB);
    ASSERT_EQ(fakes_.analytics.count("mode_switched"), 1);
    // The event carries the new mode's raw name under "mode".
    EXPECT_EQ(fakes_.analytics.events.last().second, (QVariantMap{{"mode", "targetMB"}}));
    EXPECT_EQ(changed.count(), 1);

    state->setUniversalMode(UniversalVeskMode::highQualityArchive);
    EXPECT_EQ(fakes_.analytics.events.last().second, (QVariantMap{{"mode", "highQualityArchive"}}));
    EXPECT_EQ(fakes_.analytics.count("mode_switched"), 2);
}

TEST_F(MacAppStateTest, QuitOnCloseIsWrittenOnEveryAssignment) {
    const auto state = makeState();
    // Written though it equals the current value, so the key now exists.
    state->setQuitOnCloseMainWindow(false); // its current value
    EXPECT_TRUE(preferences().contains(PreferenceKey::quitOnCloseMain));
    EXPECT_FALSE(preferences().value(PreferenceKey::quitOnCloseMain).toBool());

    // Changed behind the state's back, the next assignment of the same value writes it again.
    preferences().setValue(PreferenceKey::quitOnCloseMain, true);
    preferences().sync();
    // The state writes again although its own copy already holds false, undoing the outside
    // change.
    state->setQuitOnCloseMainWindow(false);
    EXPECT_FALSE(preferences().value(PreferenceKey::quitOnCloseMain).toBool());

    state->setQuitOnCloseMainWindow(true);
    EXPECT_TRUE(preferences().value(PreferenceKey::quitOnCloseMain).toBool());
}

TEST_F(MacAppStateTest, ClipboardFilterReachesTheClipboardServiceOnAssignment) {
    const auto state = makeState();
    QSignalSpy changed(state.get(), &MacAppState::clipboardFilterChanged);
    ClipboardWatchFilter filter = state->clipboardFilter();
    filter.videoFiles = false;
    state->setClipboardFilter(filter);
    // The setter forwards the filter to the clipboard service and notifies once.
    EXPECT_EQ(state->clipboard().filter(), filter);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(MacAppStateTest, PinningFlipsAndAsksForTheWindowLevel) {
    const auto state = makeState();
    QSignalSpy changed(state.get(), &MacAppState::isPinnedOnTopChanged);
    state->togglePinOnTop();
    EXPECT_TRUE(state->isPinnedOnTop());
    state->togglePinOnTop();
    EXPECT_FALSE(state->isPinnedOnTop());
    // Each toggle asks the window service for the new level, in order.
    EXPECT_EQ(fakes_.windows.requests, (QList<bool>{true, false}));
    EXPECT_EQ(changed.count(), 2);
}

// Every published property has a notify signal of its own, so a bound view can redraw.
TEST_F(MacAppStateTest, EveryPropertyNotifiesThroughItsOwnSignal) {
    const QMetaObject& meta = MacAppState::staticMetaObject;
    QSet<int> signalIndices;
    int published = 0;
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        const QMetaProperty property = meta.property(i);
        ++published;
        ASSERT_TRUE(property.hasNotifySignal()) << property.name();
        // Each notify signal is named after its property plus "Changed", and the set of signal
        // indices needs one entry per property, so no two share a signal.
        EXPECT_EQ(QByteArray(property.notifySignal().name()), QByteArray(property.name()) + "Changed");
        signalIndices.insert(property.notifySignalIndex());
        EXPECT_TRUE(property.isWritable()) << property.name();
    }
    // 33 is the 21 rows of the settings table plus the 12 names the settings tests list as not
    // settings.
    EXPECT_EQ(published, 33);
    EXPECT_EQ(signalIndices.size(), published);
}

TEST_F(MacAppStateTest, ADropOnTheShelfReachesTheStateOnlyWhileItLives) {
    struct CapturingShelf final : DropShelfControl {
        // Keeps the handler the state installs during construction, so the test can call it after
        // the state is destroyed.
        void configure(DropHandler onDropFiles) override { handler = std::move(onDropFiles); }
        bool isVisible() const override { return false; }
        void show(const QString&) override {}
        void hide() override {}
        DropHandler handler;
    } shelf;
    auto services = fakes_.services();
    services.dropShelf = &shelf;
    auto state = std::make_unique<MacAppState>(std::move(services));
    ASSERT_TRUE(shelf.handler);
    shelf.handler({QUrl::fromLocalFile("/in/a.mov")}, DropPresetZone::fit10MB);
    // After this the stored handler must stay callable without reaching the destroyed state.
    state.reset();
    shelf.handler({QUrl::fromLocalFile("/in/a.mov")}, DropPresetZone::fit10MB); // no state: nothing happens
}

} // namespace
