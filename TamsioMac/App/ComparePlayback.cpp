/*
 * Plays a compressed slice next to its source and keeps them at the same moment, with the source
 * running ahead by the slice's offset into it. A seek asked for before both players report loaded
 * is kept in pendingSeek_ and applied once both have loaded. A repeating ticker drives tick, which
 * moves the progress value and, once per seek, corrects a player that has drifted. After tearDown
 * every entry point returns at once.
 */
#include "TamsioMac/App/ComparePlayback.h"

#include "VideoCore/Support/NumberFormat.h"

#include <algorithm>
#include <cmath>

namespace TamsioMac {

namespace {

// Rounds to the nearest millisecond, half away from zero: 1.0625 s gives 1063 ms.
std::chrono::milliseconds millisecondsOf(double seconds) {
    return std::chrono::milliseconds(std::llround(seconds * 1000));
}

} // namespace

ComparePlayback::ComparePlayback(ComparePlayer& compressed, ComparePlayer& original,
                                 std::unique_ptr<RepeatingTimer> ticker, QObject* parent)
    : QObject(parent), compressed_(compressed), original_(original), ticker_(std::move(ticker)),
      // Both players begin at the start of the slice: the source at its offset.
      pendingSeek_(std::chrono::milliseconds(0)) {
    compressed_.setMuted(true);
    original_.setMuted(true);
}

ComparePlayback::~ComparePlayback() { ticker_->stop(); }

// Centres the slice window in the source: the offset is half of what the source has beyond the
// window, and a source shorter than the window starts at 0.
double ComparePlayback::sliceStart(double sourceSeconds) {
    return std::max(0.0, (sourceSeconds - sliceWindowSeconds) * 0.5);
}

QString ComparePlayback::timeText() const {
    return QString::fromStdString(VideoCore::formatFixed(progress_ * duration_, 1) + "s / " +
                                  VideoCore::formatFixed(duration_, 1) + "s");
}

void ComparePlayback::start() {
    if (tornDown_) return;
    ticker_->start(tickInterval, [this] { tick(); });
    playBoth();
    isPlaying_ = true;
    emit changed();
}

void ComparePlayback::tearDown() {
    if (tornDown_) return;
    tornDown_ = true;
    pauseBoth();
    ticker_->stop();
}

void ComparePlayback::togglePlayback() {
    if (tornDown_) return;
    if (isPlaying_) pauseBoth();
    else playBoth();
    isPlaying_ = !isPlaying_;
    emit changed();
}

void ComparePlayback::seekTo(double fraction) {
    if (tornDown_) return;
    progress_ = fraction;
    // The length is floored at 0.1 s, so with no known length a fraction of 0.5 still lands at 50
    // ms. Before both players have loaded, the latest request replaces any earlier pending one.
    const auto sliceTime = millisecondsOf(std::max(duration_, 0.1) * fraction);
    if (bothLoaded()) seekBoth(sliceTime);
    else pendingSeek_ = sliceTime;
    emit changed();
}

void ComparePlayback::toggleMuted() {
    if (tornDown_) return;
    isMuted_ = !isMuted_;
    compressed_.setMuted(isMuted_);
    // The source is never heard.
    original_.setMuted(true);
    emit changed();
}

void ComparePlayback::compressedLoaded() {
    if (tornDown_ || compressedLoaded_) return;
    compressedLoaded_ = true;
    applyPendingSeek();
}

void ComparePlayback::originalLoaded(std::optional<double> sourceSeconds) {
    if (tornDown_ || originalLoaded_) return;
    originalLoaded_ = true;
    // The offset is set before the pending seek is applied, so that seek already puts the source
    // at slice time plus offset; a missing or non-finite length leaves the offset unchanged.
    if (sourceSeconds && std::isfinite(*sourceSeconds)) sourceOffset_ = sliceStart(*sourceSeconds);
    applyPendingSeek();
}

void ComparePlayback::sliceLengthLoaded(std::optional<double> seconds) {
    if (tornDown_) return;
    // A length too short to play (or none at all) leaves the window's own length.
    if (!seconds || !std::isfinite(*seconds) || *seconds <= 0.1) return;
    duration_ = *seconds;
    emit changed();
}

void ComparePlayback::sliceEnded() {
    if (tornDown_) return;
    // Loops the slice back to its start, and resumes play only if it was playing.
    if (bothLoaded()) seekBoth(std::chrono::milliseconds(0));
    else pendingSeek_ = std::chrono::milliseconds(0);
    if (isPlaying_) playBoth();
}

void ComparePlayback::tick() {
    const auto slicePosition = compressed_.position();
    keepSourceAligned(slicePosition);
    const double seconds = static_cast<double>(slicePosition.count()) / 1000;
    if (!std::isfinite(seconds) || duration_ <= 0.05) return;
    const double value = std::clamp(seconds / duration_, 0.0, 1.0);
    // An unchanged value emits nothing, so a paused pair does not signal on every tick.
    if (value == progress_) return;
    progress_ = value;
    emit changed();
}

void ComparePlayback::keepSourceAligned(std::chrono::milliseconds slicePosition) {
    // Judged once per seek, when it has settled: a seek in a source with far-apart key frames can
    // take longer than that, and seeking again and again would only keep it behind.
    if (ticksSinceSeek_ > settleTicks) return;
    // Ticks before settleTicks return here. The tick at settleTicks goes on and moves the counter
    // past it, so the check above silences every later tick until seekBoth resets the count to
    // zero.
    if (ticksSinceSeek_++ < settleTicks) return;
    if (!bothLoaded()) return;
    if (!isPlaying_) {
        // While paused, the compressed player should sit where the last seek put it; if it is off
        // by more than maximumDrift, both players are sought there again, which restarts the
        // count.
        if (pausedSeek_ && std::chrono::abs(slicePosition - *pausedSeek_) > maximumDrift) seekBoth(*pausedSeek_);
        return;
    }
    const auto sourceMoment = slicePosition + millisecondsOf(sourceOffset_);
    if (std::chrono::abs(original_.position() - sourceMoment) <= maximumDrift) return;
    // While playing, only the source is corrected, to the compressed player's live position plus
    // the offset.
    original_.seek(sourceMoment);
}

void ComparePlayback::applyPendingSeek() {
    if (!bothLoaded() || !pendingSeek_) return;
    seekBoth(*pendingSeek_);
    pendingSeek_.reset();
}

void ComparePlayback::seekBoth(std::chrono::milliseconds sliceTime) {
    compressed_.seek(sliceTime);
    original_.seek(sliceTime + millisecondsOf(sourceOffset_));
    ticksSinceSeek_ = 0;
    if (isPlaying_) pausedSeek_.reset();
    else pausedSeek_ = sliceTime;
}

void ComparePlayback::playBoth() {
    pausedSeek_.reset();
    compressed_.play();
    original_.play();
}

void ComparePlayback::pauseBoth() {
    compressed_.pause();
    original_.pause();
}

} // namespace TamsioMac
