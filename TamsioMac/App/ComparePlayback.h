#pragma once

#include "TamsioMac/App/RepeatingTimer.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace TamsioMac {

// One of the two players of the compare sheet, as the sheet's rules drive it. Positions are in
// milliseconds of the player's own file.
class ComparePlayer {
public:
    virtual ~ComparePlayer() = default;
    virtual void play() = 0;
    virtual void pause() = 0;
    // An exact seek; the player must have reported its media loaded, or the seek would be lost.
    virtual void seek(std::chrono::milliseconds position) = 0;
    virtual std::chrono::milliseconds position() const = 0;
    virtual void setMuted(bool muted) = 0;
};

// The compare sheet's transport: the compressed slice and its source played together, started,
// paused, moved and rewound together, with the slice's position sampled 20 times a second.
//
// The slice was cut from the middle of the source, so the source player runs `sourceOffset`
// ahead: both pictures show the same moment. Seeks wait until both players have loaded their
// media (earlier ones would be dropped by the players); the latest one asked for is then applied.
// The players start again at different speeds after the slice's end (the slice from a stop, the
// source from a seek while playing), so once a seek has settled the source is put back at the
// slice's moment if they drifted apart. A seek made just after pausing can be lost by the player;
// while paused it is made again.
class ComparePlayback final : public QObject {
    Q_OBJECT
public:
    // The slice's length until its real length is known, and the length the engine cuts.
    static constexpr double defaultDuration = 5.0;
    static constexpr double sliceWindowSeconds = 5.0;
    static constexpr std::chrono::milliseconds tickInterval{50};
    // How far the two pictures may drift apart while playing before the source is put back at
    // the slice's moment, and how many ticks after a seek pass before that is judged, once.
    static constexpr std::chrono::milliseconds maximumDrift{80};
    static constexpr int settleTicks = 10;

    ComparePlayback(ComparePlayer& compressed, ComparePlayer& original, std::unique_ptr<RepeatingTimer> ticker,
                    QObject* parent = nullptr);
    ~ComparePlayback() override;

    bool isPlaying() const { return isPlaying_; }
    bool isMuted() const { return isMuted_; }
    double progress() const { return progress_; }
    double duration() const { return duration_; }
    double sourceOffset() const { return sourceOffset_; }
    // "1.3s / 5.0s": the position and the length, one decimal, a full stop whatever the locale.
    QString timeText() const;

    // The sheet came on screen: sampling starts and both players play.
    void start();
    // The sheet left the screen: both players pause, and nothing the players report afterwards
    // reaches this object.
    void tearDown();
    void togglePlayback();
    // The slider moved to `fraction` (0 to 1) of the slice.
    void seekTo(double fraction);
    void toggleMuted();

    // Reports from the players. A length is in seconds, none when it could not be read.
    void compressedLoaded();
    void originalLoaded(std::optional<double> sourceSeconds);
    void sliceLengthLoaded(std::optional<double> seconds);
    void sliceEnded();

    // Where the engine starts the slice in a source of `sourceSeconds`.
    static double sliceStart(double sourceSeconds);

signals:
    void changed();

private:
    void tick();
    void keepSourceAligned(std::chrono::milliseconds slicePosition);
    void applyPendingSeek();
    void seekBoth(std::chrono::milliseconds sliceTime);
    void playBoth();
    void pauseBoth();
    bool bothLoaded() const { return compressedLoaded_ && originalLoaded_; }

    ComparePlayer& compressed_;
    ComparePlayer& original_;
    std::unique_ptr<RepeatingTimer> ticker_;
    bool isPlaying_ = true;
    bool isMuted_ = true;
    double progress_ = 0;
    double duration_ = defaultDuration;
    double sourceOffset_ = 0;
    bool compressedLoaded_ = false;
    bool originalLoaded_ = false;
    bool tornDown_ = false;
    int ticksSinceSeek_ = 0;
    // Where a seek made while paused sent the slice, until playing starts again.
    std::optional<std::chrono::milliseconds> pausedSeek_;
    // The slice time to go to once both players are loaded.
    std::optional<std::chrono::milliseconds> pendingSeek_;
};

} // namespace TamsioMac
