/*
 * Animates a floating panel's frame and opacity from their current values to targets, one
 * scheduled step per frameInterval. Each animate call starts a run with a new generation number. A
 * step whose run is no longer the latest generation stops, so a new animation supersedes an old
 * one and the old run's finished callback never runs.
 */
#include "TamsioMac/Services/PanelMotion.h"

#include <algorithm>

namespace TamsioMac {

namespace PanelCurve {

QEasingCurve standard() {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.25, 0.1), QPointF(0.25, 1.0), QPointF(1.0, 1.0));
    return curve;
}

QEasingCurve easeOut() {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.0, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
    return curve;
}

} // namespace PanelCurve

namespace {

// Rounds to nearest. Example: from 0 to 22 at a paced progress of 0.5 gives 11.
int between(int from, int to, double progress) { return from + qRound((to - from) * progress); }

QRect between(const QRect& from, const QRect& to, double progress) {
    return {between(from.x(), to.x(), progress), between(from.y(), to.y(), progress),
            between(from.width(), to.width(), progress), between(from.height(), to.height(), progress)};
}

} // namespace

PanelMotion::PanelMotion(FloatingPanelSurface& surface, DelayScheduler& scheduler, const QObject* context)
    : surface_(surface), scheduler_(scheduler), context_(context) {}

void PanelMotion::animate(const QRect& frame, double opacity, std::chrono::milliseconds duration,
                          const QEasingCurve& curve, std::function<void()> finished) {
    // Starts from the panel's present frame and opacity, so an interrupted animation goes on from
    // wherever it stopped.
    auto run = std::make_shared<Run>(Run{++generation_, surface_.frame(), surface_.opacity(), frame, opacity,
                                         duration, curve, std::move(finished)});
    running_ = run->generation;
    step(run);
}

void PanelMotion::step(const std::shared_ptr<Run>& run) {
    if (run->generation != generation_) return;
    // A zero duration jumps straight to the end within this call.
    const double progress =
        run->duration.count() > 0 ? std::min(1.0, double(run->elapsed.count()) / double(run->duration.count())) : 1.0;
    // The curve maps the time fraction to the eased fraction used for both frame and opacity.
    const double paced = run->curve.valueForProgress(progress);
    surface_.setFrame(between(run->fromFrame, run->toFrame, paced));
    surface_.setOpacity(run->fromOpacity + (run->toOpacity - run->fromOpacity) * paced);
    if (progress >= 1.0) {
        running_ = static_cast<std::uint64_t>(-1);
        // Runs only after the final frame and opacity are set.
        if (run->finished) run->finished();
        return;
    }
    // The last frame lands on the duration itself, so the animation ends when it should.
    const auto next = std::min(frameInterval, run->duration - run->elapsed);
    // Elapsed time is advanced before scheduling, so the next step draws the state at that later
    // time.
    run->elapsed += next;
    scheduler_.schedule(next, context_, [this, run] { step(run); });
}

} // namespace TamsioMac
