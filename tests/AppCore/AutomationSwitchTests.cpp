// The three automation switches of the state, with fake watchers, clipboard and open panel: what
// each switch starts, shows and reports, and where the files they find go.
#include "AppSupport/FakeServices.h"
#include "AppSupport/LocalFileUrl.h"
#include "Fixtures/TemporaryFolder.h"
#include "TamsioMac/App/AutomationWatches.h"
#include "TamsioMac/App/MacAppState.h"
#include "TamsioMac/Models/AppStrings.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <filesystem>

using namespace TamsioMac;
using TamsioTest::FakeServices;
namespace fs = std::filesystem;

namespace {

using TamsioTest::urlOf;

// What the fakes were asked, shared with the test since the state owns the fakes themselves.
struct WatchRecord {
    // One folder per slot, indexed by int(WatchSlot). Index 0 is the screen-capture slot and index
    // 1 the custom-folder slot, as the starts the tests expect show.
    std::optional<QUrl> folders[2];
    // When false, startWatching still records the call but reports failure, as a folder that
    // cannot be watched would.
    bool startSucceeds = true;
    QList<QPair<WatchSlot, bool>> starts; // slot, only screen captures
    QList<WatchSlot> stops;
    QList<QPair<WatchSlot, QUrl>> saves;
    QList<QUrl> lookedAtAgain;
    // Holds the callback from the last successful start in each slot. Tests call it to act as a
    // watcher reporting a found file; a failed start leaves the earlier callback here.
    FolderWatching::NewMedia callbacks[2];
};

// Writes every call into a WatchRecord held by reference, so the record must outlive the fake. The
// state builds its own instance through makeWatchFolder, and the AutomationWatches test uses one
// directly.
class FakeWatchers final : public FolderWatching {
public:
    explicit FakeWatchers(WatchRecord& record) : record_(record) {}
    std::optional<QUrl> folderURL(WatchSlot slot) const override { return record_.folders[int(slot)]; }
    // A fixed path, so tests can compare the folder the open panel is asked to start in.
    QUrl detectMacOSScreenshotsFolder() const override { return QUrl::fromLocalFile(QStringLiteral("/home/u/Pictures")); }
    // Saving also sets the slot's folder, so the next start in that slot finds it and can succeed.
    void saveFolder(WatchSlot slot, const QUrl& url) override {
        record_.saves.append({slot, url});
        record_.folders[int(slot)] = url;
    }
    // Records every start, failed ones included. It fails when startSucceeds is false or the slot
    // has no folder, and only a success keeps onNewMedia.
    bool startWatching(WatchSlot slot, bool onlyScreenCaptures, NewMedia onNewMedia) override {
        record_.starts.append({slot, onlyScreenCaptures});
        if (!record_.startSucceeds || !record_.folders[int(slot)]) return false;
        record_.callbacks[int(slot)] = std::move(onNewMedia);
        return true;
    }
    void stopWatching(WatchSlot slot) override { record_.stops.append(slot); }
    void lookAgainWhenChanged(const QUrl& file) override { record_.lookedAtAgain.append(file); }

private:
    // A reference, not a copy, so the test's record sees what the state's own fake was asked.
    WatchRecord& record_;
};

class AutomationSwitchTest : public ::testing::Test {
protected:
    // The factories give the state fakes that write into this fixture's record and clipboard, and
    // the open panel is this fixture's. Analytics events sent while the state is built are
    // cleared, so toggles() sees only the test's own events.
    void SetUp() override {
        preferences = TamsioTest::clearedPreferences();
        auto services = fakes.services();
        services.makeWatchFolder = [this] { return std::make_unique<FakeWatchers>(record); };
        services.makeClipboard = [this] { return std::make_unique<TamsioTest::RecordingClipboard>(clipboard); };
        services.openPanel = &panel;
        state = std::make_unique<MacAppState>(services);
        fakes.analytics.events.clear();
    }

    // The "automation_toggled" events sent, as feature and flag.
    QList<QPair<QString, bool>> toggles() const {
        // Keeps only "automation_toggled" events, in the order sent, as their feature name and
        // enabled flag.
        QList<QPair<QString, bool>> found;
        for (const auto& [event, properties] : fakes.analytics.events)
            if (event == QLatin1String("automation_toggled"))
                found.append({properties.value(QStringLiteral("feature")).toString(),
                              properties.value(QStringLiteral("enabled")).toBool()});
        return found;
    }

    // Members are destroyed in reverse order, so the state (declared last) goes first, before the
    // record, clipboard and panel its fakes refer to.
    TamsioTest::TemporaryFolder root;
    FakeServices fakes;
    WatchRecord record;
    TamsioTest::ClipboardRecord clipboard;
    TamsioTest::RecordingOpenPanel panel;
    std::unique_ptr<QSettings> preferences;
    std::unique_ptr<MacAppState> state;
};

using Toggles = QList<QPair<QString, bool>>;

TEST_F(AutomationSwitchTest, TheScreenshotSwitchNamesItsFolderWhenOnAndOnlyReportsWhenOff) {
    record.folders[0] = QUrl::fromLocalFile(QStringLiteral("/home/u/Pictures/Screenshots"));
    state->setScreenRecordingAutoShrinkEnabled(true);
    EXPECT_TRUE(state->isScreenRecordingAutoShrinkEnabled());
    EXPECT_EQ(record.starts, (QList<QPair<WatchSlot, bool>>{{WatchSlot::screenCaptures, true}}));
    EXPECT_EQ(state->bannerNotice(), QStringLiteral("Watching Screenshots for new screenshots."));
    EXPECT_EQ(toggles(), (Toggles{{QStringLiteral("screen_captures"), true}}));

    // The notice is cleared first, so the check below shows that switching off sets no notice of
    // its own.
    state->setBannerNotice(std::nullopt);
    state->setScreenRecordingAutoShrinkEnabled(false);
    EXPECT_FALSE(state->isScreenRecordingAutoShrinkEnabled());
    EXPECT_EQ(record.stops, QList<WatchSlot>{WatchSlot::screenCaptures});
    EXPECT_EQ(state->bannerNotice(), std::nullopt);
    EXPECT_EQ(toggles(), (Toggles{{QStringLiteral("screen_captures"), true}, {QStringLiteral("screen_captures"), false}}));
}

// A failed start leaves the switch reading off, with no notice and no analytics event.
TEST_F(AutomationSwitchTest, AScreenshotFolderThatCannotBeWatchedLeavesTheSwitchOffSilently) {
    record.folders[0] = QUrl::fromLocalFile(QStringLiteral("/gone"));
    record.startSucceeds = false;
    state->setScreenRecordingAutoShrinkEnabled(true);
    EXPECT_FALSE(state->isScreenRecordingAutoShrinkEnabled());
    EXPECT_EQ(state->bannerNotice(), std::nullopt);
    EXPECT_TRUE(toggles().isEmpty());
}

TEST_F(AutomationSwitchTest, ChoosingAScreenshotFolderStartsInTheDetectedOneAndRestartsTheWatch) {
    record.folders[0] = QUrl::fromLocalFile(QStringLiteral("/home/u/Pictures"));
    state->setScreenRecordingAutoShrinkEnabled(true);

    // A cancelled panel saves nothing and does not restart the watch, so starts stays at the one
    // from switching on.
    panel.watchFolderAnswer = std::nullopt;
    state->chooseScreenCaptureFolder();
    ASSERT_EQ(panel.watchFolderRequests.size(), 1);
    EXPECT_EQ(panel.watchFolderRequests[0].prompt, QStringLiteral("Choose"));
    EXPECT_EQ(panel.watchFolderRequests[0].message, QStringLiteral("Choose the folder your screenshots are saved in"));
    EXPECT_EQ(panel.watchFolderRequests[0].startFolder, QUrl::fromLocalFile(QStringLiteral("/home/u/Pictures")));
    EXPECT_TRUE(record.saves.isEmpty());
    EXPECT_EQ(record.starts.size(), 1);

    const QUrl chosen = QUrl::fromLocalFile(QStringLiteral("/home/u/Captures"));
    panel.watchFolderAnswer = chosen;
    // The chosen folder is saved for the slot, then the watch starts again. The notice names only
    // the folder's last component, "Captures".
    state->chooseScreenCaptureFolder();
    EXPECT_EQ(record.saves, (QList<QPair<WatchSlot, QUrl>>{{WatchSlot::screenCaptures, chosen}}));
    EXPECT_EQ(record.starts.size(), 2);
    EXPECT_TRUE(state->isScreenRecordingAutoShrinkEnabled());
    EXPECT_EQ(state->bannerNotice(), QStringLiteral("Watching Captures for new screenshots."));
}

TEST_F(AutomationSwitchTest, TheCustomSwitchAsksForAFolderWhenItHasNone) {
    // Cancelled: the switch stays off, nothing is watched or sent.
    state->setCustomWatchFolderEnabled(true);
    // The first request is the cancelled one. The switch stays off because no folder was saved.
    ASSERT_EQ(panel.watchFolderRequests.size(), 1);
    EXPECT_EQ(panel.watchFolderRequests[0].prompt, QStringLiteral("Choose"));
    EXPECT_EQ(panel.watchFolderRequests[0].message, QStringLiteral("Choose a folder to watch"));
    EXPECT_EQ(panel.watchFolderRequests[0].startFolder, std::nullopt);
    EXPECT_FALSE(state->isCustomWatchFolderEnabled());
    EXPECT_TRUE(record.starts.isEmpty());
    EXPECT_TRUE(toggles().isEmpty());

    const QUrl chosen = QUrl::fromLocalFile(QStringLiteral("/home/u/Inbox"));
    panel.watchFolderAnswer = chosen;
    state->setCustomWatchFolderEnabled(true);
    EXPECT_EQ(record.saves, (QList<QPair<WatchSlot, QUrl>>{{WatchSlot::customFolder, chosen}}));
    EXPECT_EQ(record.starts, (QList<QPair<WatchSlot, bool>>{{WatchSlot::customFolder, false}}));
    EXPECT_TRUE(state->isCustomWatchFolderEnabled());
    EXPECT_EQ(state->bannerNotice(), std::nullopt);
    EXPECT_EQ(toggles(), (Toggles{{QStringLiteral("custom_folder"), true}}));

    // With a folder the panel is not shown again; a folder that cannot be watched is reported off.
    record.startSucceeds = false;
    // The folder saved above is reused, so the panel count stays at 2. The failed start is still
    // sent as a toggle, with enabled false.
    state->setCustomWatchFolderEnabled(true);
    EXPECT_EQ(panel.watchFolderRequests.size(), 2);
    EXPECT_FALSE(state->isCustomWatchFolderEnabled());
    EXPECT_EQ(toggles().last(), qMakePair(QStringLiteral("custom_folder"), false));

    // Switching off stops the custom slot. The three toggles are: on, off for the failed start,
    // and off again here.
    state->setCustomWatchFolderEnabled(false);
    EXPECT_EQ(record.stops, QList<WatchSlot>{WatchSlot::customFolder});
    EXPECT_EQ(toggles().size(), 3);
}

TEST_F(AutomationSwitchTest, ChoosingACustomFolderSavesItAndSwitchesOn) {
    // The panel answer starts empty, so this choice is cancelled and the switch stays off.
    state->chooseCustomWatchFolder();
    EXPECT_TRUE(record.saves.isEmpty());
    EXPECT_FALSE(state->isCustomWatchFolderEnabled());

    panel.watchFolderAnswer = QUrl::fromLocalFile(QStringLiteral("/home/u/Inbox"));
    state->chooseCustomWatchFolder();
    // Two requests from two choices: after the second choice saves the folder, switching on asks
    // no more.
    EXPECT_EQ(panel.watchFolderRequests.size(), 2); // asked once per choice, not again by the switch
    EXPECT_TRUE(state->isCustomWatchFolderEnabled());
}

TEST_F(AutomationSwitchTest, TheClipboardSwitchStartsAndStopsTheWatch) {
    // The clipboard switch needs no folder; each change of the flag starts or stops the recorded
    // clipboard once.
    state->setClipboardAutoMonitorEnabled(true);
    EXPECT_EQ(clipboard.starts, 1);
    EXPECT_TRUE(state->isClipboardAutoMonitorEnabled());
    state->setClipboardAutoMonitorEnabled(false);
    EXPECT_EQ(clipboard.stops, 1);
    EXPECT_FALSE(state->isClipboardAutoMonitorEnabled());
    EXPECT_EQ(toggles(),
              (Toggles{{QStringLiteral("clipboard_watch"), true}, {QStringLiteral("clipboard_watch"), false}}));
}

// A file found by a watcher or on the clipboard is queued like a drop, marked with its source;
// the kind is found again from its name.
TEST_F(AutomationSwitchTest, FoundFilesEnterTheQueueMarkedWithTheirSource) {
    const fs::path screenshot = root / "Screenshot.png";
    const fs::path inbox = root / "inbox.mov";
    const fs::path copied = root / "copied.pdf";
    for (const auto& file : {screenshot, inbox, copied}) TamsioTest::writeFile(file, "content");
    // Both slots watch the temporary root, so both starts succeed and keep their callbacks.
    record.folders[0] = urlOf(root.path());
    record.folders[1] = urlOf(root.path());
    state->setScreenRecordingAutoShrinkEnabled(true);
    state->setCustomWatchFolderEnabled(true);
    state->setClipboardAutoMonitorEnabled(true);

    // The kinds passed here differ from the files' names. The expected kinds below come from the
    // names, for example Screenshot.png reported as video is queued as an image.
    record.callbacks[0](urlOf(screenshot), MediaKind::video);
    record.callbacks[1](urlOf(inbox), MediaKind::image);
    clipboard.onDetectedMedia(urlOf(copied), MediaKind::image);
    // Found files are only taken in at the end of an event-loop turn, so the queue is read after
    // processEvents.
    QCoreApplication::processEvents();

    const auto& items = state->items();
    ASSERT_EQ(items.size(), 3);
    struct Expected {
        QString name;
        MediaKind kind;
        bool fromWatchFolder, fromClipboard;
    };
    // Newest first: the clipboard file, found last, is at the front, and the screenshot, found
    // first, is at the back.
    const Expected expected[] = {{QStringLiteral("copied.pdf"), MediaKind::pdf, false, true},
                                 {QStringLiteral("inbox.mov"), MediaKind::video, true, false},
                                 {QStringLiteral("Screenshot.png"), MediaKind::image, true, false}};
    for (int index = 0; index < 3; ++index) {
        SCOPED_TRACE(expected[index].name.toStdString());
        EXPECT_EQ(items[index].fileName, expected[index].name);
        EXPECT_EQ(items[index].mediaKind, expected[index].kind);
        EXPECT_EQ(items[index].isFromWatchFolder, expected[index].fromWatchFolder);
        EXPECT_EQ(items[index].isFromClipboard, expected[index].fromClipboard);
        EXPECT_FALSE(items[index].isFromDropZone);
        EXPECT_EQ(items[index].overrideDropPreset, std::nullopt);
    }
    // Stops the queued items from running after the checks.
    state->cancelQueue();

    // A callback that outlives the state does nothing.
    const auto late = record.callbacks[1];
    state.reset();
    late(urlOf(inbox), MediaKind::video);
}

// Thousands of files moved into a watched folder are reported within one turn of the event loop:
// taken in one by one, each would redraw the gallery. They go in together when the turn is done,
// as one change of the items, with one notice for those that found no room.
TEST_F(AutomationSwitchTest, AFloodOfFoundFilesIsTakenInAsOneChange) {
    record.folders[1] = urlOf(root.path());
    state->setCustomWatchFolderEnabled(true);
    constexpr int flood = 300;
    for (int index = 0; index < flood; ++index) {
        const fs::path file = root / ("shot" + std::to_string(index) + ".png");
        TamsioTest::writeFile(file, "picture");
        record.callbacks[1](urlOf(file), MediaKind::image);
    }
    // The spy is made after the files are reported but before the turn ends, so it counts only the
    // change made when they are taken in.
    QSignalSpy changes(state.get(), &MacAppState::itemsChanged);
    EXPECT_TRUE(state->items().isEmpty()) << "nothing is taken in while the turn goes on";

    QCoreApplication::processEvents();
    EXPECT_EQ(changes.count(), 1);
    const auto& items = state->items();
    // Only maximumItems are kept. These are the first ones found, with the newest of them (shot39)
    // at the front and shot0 at the back. The notice counts the rest: 300 minus maximumItems.
    ASSERT_EQ(items.size(), MacAppState::maximumItems);
    EXPECT_EQ(items.front().fileName, QStringLiteral("shot39.png")) << "in the order found";
    EXPECT_TRUE(items.front().isFromWatchFolder);
    EXPECT_EQ(items.back().fileName, QStringLiteral("shot0.png"));
    EXPECT_EQ(state->bannerNotice(), localizedFormat(u"notice.queue_full", QString::number(flood - MacAppState::maximumItems)));
    state->cancelQueue();
}

// A watched file that cannot be read may have been taken before its writer was done: the watcher
// is asked to look at it again once it changes, and when it reports the file again, the failed
// item runs again in its place. A dropped file that fails is the user's to retry.
TEST_F(AutomationSwitchTest, AWatchedFileThatFailsIsLookedAtAgainAndRunsAgainAsTheSameItem) {
    const fs::path recording = root / "recording.mov";
    const fs::path dropped = root / "dropped.mov";
    for (const auto& file : {recording, dropped}) TamsioTest::writeFile(file, "the first piece of a recording");
    record.folders[1] = urlOf(root.path());
    state->setCustomWatchFolderEnabled(true);
    // Every item must have failed and the queue must have stopped, since a failed item may still
    // be followed by one that is running.
    const auto allFailed = [&] {
        for (const auto& item : state->items())
            if (item.status.statusCase() != CompressionTaskItem::Status::Case::failed) return false;
        return !state->isProcessingQueue();
    };
    // The watched file goes in through the watcher's callback, and the dropped one through
    // enqueueURLs as a user drop would.
    record.callbacks[1](urlOf(recording), MediaKind::video);
    QCoreApplication::processEvents();
    state->enqueueURLs({urlOf(dropped)});
    // Neither file holds a real recording, so both fail. Only the watched one is handed back to
    // the watcher to be looked at again.
    ASSERT_TRUE(QTest::qWaitFor(allFailed, 60'000));
    EXPECT_EQ(record.lookedAtAgain, QList<QUrl>{urlOf(recording)});

    // Rewriting the file changes its size, so the check below shows the size is read again when
    // the item is retaken.
    TamsioTest::writeFile(recording, "the first piece of a recording, and more");
    record.callbacks[1](urlOf(recording), MediaKind::video);
    QCoreApplication::processEvents();
    // Still two items: the retaken file replaces its failed item instead of adding a third.
    ASSERT_EQ(state->items().size(), 2);
    const auto& retaken = state->items().back();
    EXPECT_EQ(retaken.fileName, QStringLiteral("recording.mov"));
    EXPECT_EQ(retaken.status.statusCase(), CompressionTaskItem::Status::Case::queued);
    EXPECT_EQ(retaken.originalSizeBytes, static_cast<std::int64_t>(fs::file_size(recording)));
    ASSERT_TRUE(QTest::qWaitFor(allFailed, 60'000));
    // Failing again asks the watcher a second time, so one file can be retried on each change.
    EXPECT_EQ(record.lookedAtAgain, (QList<QUrl>{urlOf(recording), urlOf(recording)}));
    // Jobs run on the shared pool; waiting keeps any of them from outliving the fixture's folder
    // and state.
    MacAppState::jobThreads().waitForDone();
}

// The automations' part alone: what the watchers and the clipboard report within one turn of the
// event loop is handed on at its end, one run per source in the order found; a watcher's callback
// that outlives the part does nothing.
TEST(AutomationWatches, FilesFoundInOneTurnAreHandedOnAtItsEndInRunsOfOneSource) {
    WatchRecord record;
    record.folders[0] = record.folders[1] = QUrl::fromLocalFile(QStringLiteral("/home/u/In"));
    FakeWatchers watchers(record);
    TamsioTest::ClipboardRecord clipboardRecord;
    TamsioTest::RecordingClipboard clipboard(clipboardRecord);
    TamsioTest::RecordingOpenPanel panel;
    TamsioTest::RecordingAnalytics analytics;
    // Built directly from stack fakes, without a MacAppState. The unique_ptr lets the test destroy
    // it before the late callback.
    auto watches = std::make_unique<AutomationWatches>(watchers, clipboard, panel, analytics);
    QList<QPair<QStringList, bool>> handedOn;
    QObject::connect(watches.get(), &AutomationWatches::filesFound, [&](const QList<QUrl>& urls, bool fromClipboard) {
        QStringList names;
        for (const QUrl& url : urls) names.append(url.fileName());
        handedOn.append({names, fromClipboard});
    });
    watches->switchScreenCaptures(true);
    watches->switchCustomFolder(true);
    watches->switchClipboard(true);
    const auto found = [](const char* name) { return QUrl::fromLocalFile(QStringLiteral("/home/u/In/") + QLatin1String(name)); };

    // The calls interleave sources. Both watcher slots count as one source, so a.png and b.mov
    // form one run. The two clipboard files form the next run, and e.mp3 starts a third.
    record.callbacks[0](found("a.png"), MediaKind::image);
    record.callbacks[1](found("b.mov"), MediaKind::video);
    clipboardRecord.onDetectedMedia(found("c.png"), MediaKind::image);
    clipboardRecord.onDetectedMedia(found("d.pdf"), MediaKind::pdf);
    record.callbacks[1](found("e.mp3"), MediaKind::audio);
    // Runs are only handed on when the turn ends, so nothing has arrived yet.
    EXPECT_TRUE(handedOn.isEmpty()) << "nothing is handed on while the turn goes on";
    QCoreApplication::processEvents();
    using Runs = QList<QPair<QStringList, bool>>;
    EXPECT_EQ(handedOn, (Runs{{{QStringLiteral("a.png"), QStringLiteral("b.mov")}, false},
                              {{QStringLiteral("c.png"), QStringLiteral("d.pdf")}, true},
                              {{QStringLiteral("e.mp3")}, false}}));

    handedOn.clear();
    // The previous turn's runs are gone, so this file starts a new run on its own.
    record.callbacks[0](found("f.png"), MediaKind::image);
    QCoreApplication::processEvents();
    EXPECT_EQ(handedOn, (Runs{{{QStringLiteral("f.png")}, false}})) << "the next turn starts afresh";

    handedOn.clear();
    const auto late = record.callbacks[0];
    watches.reset();
    // The callback outlives the watches it came from. Even after a full turn nothing is handed on.
    late(found("g.png"), MediaKind::image);
    QCoreApplication::processEvents();
    EXPECT_TRUE(handedOn.isEmpty());
}

} // namespace
