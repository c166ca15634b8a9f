#pragma once

#include "TamsioMac/App/DelayScheduler.h"
#include "TamsioMac/Services/FloatingPanelSurface.h"

#include <QEasingCurve>
#include <QObject>
#include <QRect>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace TamsioMac {

// The pacing curves of the panels' fades and slides.
namespace PanelCurve {
QEasingCurve standard(); // slow start, slow end
QEasingCurve easeOut();
} // namespace PanelCurve

// Fades and moves one panel, a frame at a time on the given scheduler, so tests drive every
// animation with their own clock. Only the latest animation runs on and finishes: a fade-out's
// last step cannot take away a panel that was shown again while it ran.
class PanelMotion {
public:
    PanelMotion(FloatingPanelSurface& surface, DelayScheduler& scheduler, const QObject* context);

    // From the panel's present frame and opacity to `frame` and `opacity` over `duration`;
    // `finished` runs at the end unless another animation began in between.
    void animate(const QRect& frame, double opacity, std::chrono::milliseconds duration, const QEasingCurve& curve,
                 std::function<void()> finished = {});
    // Ends any running animation where it stands, without its `finished`.
    void stop() { ++generation_; }
    bool isRunning() const { return running_ == generation_; }

    static constexpr std::chrono::milliseconds frameInterval{16};

private:
    struct Run {
        std::uint64_t generation;
        QRect fromFrame;
        double fromOpacity;
        QRect toFrame;
        double toOpacity;
        std::chrono::milliseconds duration;
        QEasingCurve curve;
        std::function<void()> finished;
        std::chrono::milliseconds elapsed{0};
    };
    void step(const std::shared_ptr<Run>& run);

    FloatingPanelSurface& surface_;
    DelayScheduler& scheduler_;
    const QObject* context_;
    std::uint64_t generation_ = 0;
    std::uint64_t running_ = static_cast<std::uint64_t>(-1);
};

} // namespace TamsioMac
