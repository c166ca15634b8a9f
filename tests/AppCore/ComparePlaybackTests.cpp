// The compare sheet's transport on fake players and a hand-driven clock.
#include "AppSupport/ManualRepeatingTimer.h"
#include "TamsioMac/App/ComparePlayback.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cmath>
#include <limits>

namespace {

using namespace TamsioMac;
using std::chrono::milliseconds;

// Records what the transport asks of it in a log shared by both players, "slice" or "source" first.
class RecordingPlayer final : public ComparePlayer {
public:
    // Holds a reference to the shared log, so the log must outlive the player.
    RecordingPlayer(const char* name, QStringList& log) : name_(QString::fromLatin1(name)), log_(log) {}
    void play() override { log_.append(name_ + QStringLiteral(" play")); }
    void pause() override { log_.append(name_ + QStringLiteral(" pause")); }
    void seek(milliseconds position) override { log_.append(name_ + QStringLiteral(" seek ") + QString::number(position.count())); }
    milliseconds position() const override { return current; }
    void setMuted(bool muted) override { log_.append(name_ + (muted ? QStringLiteral(" muted") : QStringLiteral(" audible"))); }
    // Set by tests to stand for the playhead; position() just returns it.
    milliseconds current{0};

private:
    QString name_;
    QStringList& log_;
};

class ComparePlaybackTest : public ::testing::Test {
protected:
    // The timer is moved into the playback, and a raw pointer is kept so the test can fire ticks
    // and inspect it.
    ComparePlaybackTest() {
        auto timer = std::make_unique<TamsioTest::ManualRepeatingTimer>();
        ticker = timer.get();
        playback = std::make_unique<ComparePlayback>(slice, source, std::move(timer));
    }
    // The log from here on.
    QStringList take() {
        QStringList taken = log;
        log.clear();
        return taken;
    }
    // The compressed slice reports first, then the original with its length in seconds.
    void loadBoth(double sourceSeconds = 12) {
        playback->compressedLoaded();
        playback->originalLoaded(sourceSeconds);
    }

    QStringList log;
    RecordingPlayer slice{"slice", log};
    RecordingPlayer source{"source", log};
    TamsioTest::ManualRepeatingTimer* ticker = nullptr;
    std::unique_ptr<ComparePlayback> playback;
};

TEST_F(ComparePlaybackTest, BothStartMutedAndPlayTogetherSampledTwentyTimesASecond) {
    // Construction mutes both players and already counts as playing. Before the slice length is
    // known, the time text uses the 5-second window.
    EXPECT_EQ(take(), (QStringList{"slice muted", "source muted"}));
    EXPECT_TRUE(playback->isPlaying());
    EXPECT_EQ(playback->timeText(), QStringLiteral("0.0s / 5.0s"));
    playback->start();
    EXPECT_EQ(take(), (QStringList{"slice play", "source play"}));
    EXPECT_TRUE(ticker->isActive());
    EXPECT_EQ(ticker->interval(), milliseconds(50));
    // Once both have loaded, both go to the slice's first moment: the source to the slice's start.
    loadBoth(12);
    // The slice offset in the source is (source length − 5 s) / 2: (12 − 5) / 2 = 3.5 s, hence
    // 3500.
    EXPECT_EQ(take(), (QStringList{"slice seek 0", "source seek 3500"}));
}

// With a 5.1 s source the offset is (5.1 − 5) / 2 = 0.05 s = 50 ms. A source of 5 s or less, an
// unknown length, or NaN gives no offset.
TEST_F(ComparePlaybackTest, TheSourceRunsAheadByTheSliceStart) {
    const struct {
        const char* name;
        std::optional<double> sourceSeconds;
        int offsetMs;
    } rows[] = {
        {"12 s source: slice from 3.5 s", 12.0, 3500},
        {"just over the window", 5.1, 50},
        {"exactly the window: encoded whole", 5.0, 0},
        {"shorter than the window", 3.0, 0},
        {"length unknown", std::nullopt, 0},
        {"length not a number", std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QStringList rowLog;
        RecordingPlayer rowSlice("slice", rowLog), rowSource("source", rowLog);
        ComparePlayback rowPlayback(rowSlice, rowSource, std::make_unique<TamsioTest::ManualRepeatingTimer>());
        rowPlayback.compressedLoaded();
        rowPlayback.originalLoaded(row.sourceSeconds);
        rowLog.clear();
        rowPlayback.seekTo(0.5);
        // Half of the 5 s window is 2500 ms on the slice, and the source gets the same plus the
        // offset.
        EXPECT_EQ(rowLog, (QStringList{"slice seek 2500", "source seek " + QString::number(2500 + row.offsetMs)}));
        rowLog.clear();
        rowPlayback.sliceEnded();
        // The slice end rewinds the slice to 0 and the source to the offset before playing both
        // again.
        EXPECT_EQ(rowLog, (QStringList{"slice seek 0", "source seek " + QString::number(row.offsetMs), "slice play",
                                       "source play"}));
    }
}

TEST_F(ComparePlaybackTest, SeeksWaitUntilBothPlayersHaveLoadedAndTheLatestWins) {
    playback->start();
    take();
    // This seek arrives before either player has loaded; it is held and then replaced by the 0.5
    // seek.
    playback->seekTo(0.2);
    playback->compressedLoaded();
    playback->seekTo(0.5);
    EXPECT_TRUE(take().isEmpty()) << "the source has not loaded: a seek now would be dropped";
    // Progress and time text follow the requested seek at once, even though no player has moved
    // yet.
    EXPECT_DOUBLE_EQ(playback->progress(), 0.5);
    EXPECT_EQ(playback->timeText(), QStringLiteral("2.5s / 5.0s"));
    playback->originalLoaded(12);
    // Only the latest request is sent: 2500 on the slice, and 2500 + 3500 = 6000 on the source.
    EXPECT_EQ(take(), (QStringList{"slice seek 2500", "source seek 6000"}));
    // Loaded reports that come again change nothing.
    playback->compressedLoaded();
    // A second original length of 30 s would give a 12.5 s offset, but it is ignored and 3.5 s
    // stays.
    playback->originalLoaded(30);
    EXPECT_TRUE(take().isEmpty());
    EXPECT_DOUBLE_EQ(playback->sourceOffset(), 3.5);
}

TEST_F(ComparePlaybackTest, TheSliderSeeksExactlyOverTheSliceLength) {
    // A 5 s source gives zero offset, so the source seek always equals the slice seek in these
    // rows.
    loadBoth(5);
    take();
    const struct {
        const char* name;
        std::optional<double> loadedLength;
        double fraction;
        int sliceMs;
        const char* label;
    } rows[] = {
        {"before the length is known, half way", std::nullopt, 0.5, 2500, "2.5s / 5.0s"},
        {"the whole slice", std::nullopt, 1.0, 5000, "5.0s / 5.0s"},
        {"a 4.2 s slice, half way", 4.2, 0.5, 2100, "2.1s / 4.2s"},
        {"the start", 4.2, 0.0, 0, "0.0s / 4.2s"},
    };
    // The rows share one playback, so the 4.2 s length loaded in the third row still holds in the
    // fourth.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.loadedLength) playback->sliceLengthLoaded(row.loadedLength);
        playback->seekTo(row.fraction);
        // The seek is the fraction times the current length: 0.5 × 4.2 s = 2.1 s, hence 2100 ms.
        EXPECT_EQ(take(), (QStringList{"slice seek " + QString::number(row.sliceMs), "source seek " + QString::number(row.sliceMs)}));
        EXPECT_EQ(playback->timeText(), QString::fromLatin1(row.label));
    }
}

// Only a finite length above 0.1 s replaces the 5 s window; 0.1 itself, zero, NaN, infinity and a
// missing value all leave 5.0.
TEST_F(ComparePlaybackTest, ALengthTooShortOrUnreadableLeavesTheWindowLength) {
    const struct {
        const char* name;
        std::optional<double> loaded;
        double duration;
    } rows[] = {
        {"unreadable", std::nullopt, 5.0},
        {"zero", 0.0, 5.0},
        {"0.08 s", 0.08, 5.0},
        {"exactly 0.1 s", 0.1, 5.0},
        {"just above 0.1 s", 0.1001, 0.1001},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), 5.0},
        {"infinite", std::numeric_limits<double>::infinity(), 5.0},
        {"4.2 s", 4.2, 4.2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh playback per row, so no earlier length carries over.
        ComparePlayback fresh(slice, source, std::make_unique<TamsioTest::ManualRepeatingTimer>());
        fresh.sliceLengthLoaded(row.loaded);
        EXPECT_DOUBLE_EQ(fresh.duration(), row.duration);
    }
}

TEST_F(ComparePlaybackTest, EachTickFollowsTheSlicePosition) {
    playback->start();
    playback->sliceLengthLoaded(4.0);
    const struct {
        int positionMs;
        double progress;
        const char* label;
    } rows[] = {{0, 0.0, "0.0s / 4.0s"}, {1000, 0.25, "1.0s / 4.0s"}, {4000, 1.0, "4.0s / 4.0s"}, {4600, 1.0, "4.0s / 4.0s"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.positionMs);
        slice.current = milliseconds(row.positionMs);
        ticker->fire();
        EXPECT_DOUBLE_EQ(playback->progress(), row.progress);
        EXPECT_EQ(playback->timeText(), QString::fromLatin1(row.label));
    }
    // The source is never sampled: only the slice moves the slider.
    source.current = milliseconds(500);
    ticker->fire();
    EXPECT_DOUBLE_EQ(playback->progress(), 1.0);
}

// The rewind happens at each slice end; only a playing transport starts both players again.
TEST_F(ComparePlaybackTest, AtTheSliceEndBothRewindAndPlayOnOnlyWhilePlaying) {
    playback->start();
    loadBoth(12);
    take();
    playback->sliceEnded();
    EXPECT_EQ(take(), (QStringList{"slice seek 0", "source seek 3500", "slice play", "source play"}));

    playback->togglePlayback();
    EXPECT_FALSE(playback->isPlaying());
    EXPECT_EQ(take(), (QStringList{"slice pause", "source pause"}));
    playback->sliceEnded();
    // While paused, the rewind seeks happen but no play follows; the next toggle resumes both.
    EXPECT_EQ(take(), (QStringList{"slice seek 0", "source seek 3500"})) << "paused: rewound, not started";
    playback->togglePlayback();
    EXPECT_EQ(take(), (QStringList{"slice play", "source play"}));
}

// The source should stand at slice position + offset, 1000 + 3500 = 4500 ms. A gap of up to 80 ms
// either way is left alone; beyond that the source alone is seeked back.
TEST_F(ComparePlaybackTest, WhilePlayingTheSourceFollowsTheSlice) {
    const struct {
        const char* name;
        int sourceAheadMs;
        bool playing;
        bool realigned;
    } rows[] = {
        {"together", 0, true, false},
        {"exactly the drift allowed", 80, true, false},
        {"just past it, source ahead", 81, true, true},
        {"source behind", -200, true, true},
        {"paused: left where they stand", 200, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QStringList rowLog;
        RecordingPlayer rowSlice("slice", rowLog), rowSource("source", rowLog);
        auto timer = std::make_unique<TamsioTest::ManualRepeatingTimer>();
        auto* rowTicker = timer.get();
        ComparePlayback rowPlayback(rowSlice, rowSource, std::move(timer));
        rowPlayback.start();
        rowPlayback.compressedLoaded();
        rowPlayback.originalLoaded(12);
        // Pausing here leaves both players where they are: no drift check runs while paused.
        if (!row.playing) rowPlayback.togglePlayback();
        rowSlice.current = milliseconds(1000);
        rowSource.current = milliseconds(4500 + row.sourceAheadMs);
        // The first seek's settling time passes without a judgement.
        for (int tick = 0; tick < ComparePlayback::settleTicks; ++tick) rowTicker->fire();
        rowLog.clear();
        // This first tick after settling is the only one that judges this seek.
        rowTicker->fire();
        EXPECT_EQ(rowLog, row.realigned ? QStringList{"source seek 4500"} : QStringList{});
        // Judged once per seek: a slow seek is never chased by more seeks.
        rowLog.clear();
        for (int tick = 0; tick < 3 * ComparePlayback::settleTicks; ++tick) rowTicker->fire();
        EXPECT_TRUE(rowLog.isEmpty());
        // The next seek (here the slice's end) is judged again.
        rowPlayback.sliceEnded();
        rowLog.clear();
        rowSlice.current = milliseconds(0);
        rowSource.current = milliseconds(3500 + row.sourceAheadMs);
        // Settling restarts at the slice-end seek, so settleTicks + 1 ticks bring one judgement,
        // against 0 + 3500 ms.
        for (int tick = 0; tick <= ComparePlayback::settleTicks; ++tick) rowTicker->fire();
        EXPECT_EQ(rowLog, row.realigned ? QStringList{"source seek 3500"} : QStringList{});
    }
}

// While paused, a seek the slice did not carry out is repeated once settling has passed.
TEST_F(ComparePlaybackTest, ASeekLostWhilePausedIsMadeAgain) {
    playback->start();
    loadBoth(12);
    playback->togglePlayback();
    slice.current = milliseconds(900);
    // The slice is left at 900 ms while the target is 2500 ms, as if the seek was lost.
    playback->seekTo(0.5);
    take();
    // The slice stayed where it was paused.
    for (int tick = 0; tick < ComparePlayback::settleTicks; ++tick) ticker->fire();
    EXPECT_TRUE(take().isEmpty());
    ticker->fire();
    // Both players are seeked again, the source to 2500 + 3500 = 6000.
    EXPECT_EQ(take(), (QStringList{"slice seek 2500", "source seek 6000"}));
    // Arrived: nothing more.
    slice.current = milliseconds(2500);
    for (int tick = 0; tick <= ComparePlayback::settleTicks; ++tick) ticker->fire();
    EXPECT_TRUE(take().isEmpty());
    // Playing on, the slice leaves that moment, as it should.
    playback->togglePlayback();
    take();
    // Playing again, the slice is away from 2500 ms, but the source at 7000 = 3500 + 3500 is in
    // step, so no seek follows.
    slice.current = milliseconds(3500);
    source.current = milliseconds(7000);
    for (int tick = 0; tick <= ComparePlayback::settleTicks; ++tick) ticker->fire();
    EXPECT_TRUE(take().isEmpty());
}

// Toggling unmutes only the slice; the source is muted in both states.
TEST_F(ComparePlaybackTest, OnlyTheSliceIsEverHeard) {
    take();
    playback->toggleMuted();
    EXPECT_FALSE(playback->isMuted());
    EXPECT_EQ(take(), (QStringList{"slice audible", "source muted"}));
    playback->toggleMuted();
    EXPECT_EQ(take(), (QStringList{"slice muted", "source muted"}));
}

TEST_F(ComparePlaybackTest, AfterTearDownNothingReachesThePlayers) {
    playback->start();
    loadBoth(12);
    take();
    // Tear-down pauses both players and stops the timer.
    playback->tearDown();
    EXPECT_EQ(take(), (QStringList{"slice pause", "source pause"}));
    EXPECT_FALSE(ticker->isActive());
    int changes = 0;
    // Connected after tear-down to show that no later call emits changed.
    QObject::connect(playback.get(), &ComparePlayback::changed, [&] { ++changes; });
    slice.current = milliseconds(2000);
    ticker->fire();
    playback->sliceEnded();
    playback->sliceLengthLoaded(4.0);
    playback->seekTo(0.5);
    playback->togglePlayback();
    // Every call after tear-down, start included, leaves the players, the signal and the timer
    // untouched.
    playback->start();
    EXPECT_TRUE(take().isEmpty());
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(ticker->isActive());
}

} // namespace
