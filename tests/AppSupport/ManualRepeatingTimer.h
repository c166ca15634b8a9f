#pragma once

#include "TamsioMac/App/RepeatingTimer.h"

#include <chrono>
#include <functional>

namespace TamsioTest {

// A repeating timer that ticks only when the test says so.
class ManualRepeatingTimer final : public TamsioMac::RepeatingTimer {
public:
    void start(std::chrono::milliseconds interval, std::function<void()> tick) override {
        interval_ = interval;
        tick_ = std::move(tick);
        active_ = true;
    }
    void stop() override { active_ = false; }
    bool isActive() const override { return active_; }

    // One tick, as the interval's end would bring it; nothing while stopped.
    void fire() {
        if (active_) tick_();
    }
    std::chrono::milliseconds interval() const { return interval_; }

private:
    std::function<void()> tick_;
    std::chrono::milliseconds interval_{0};
    bool active_ = false;
};

} // namespace TamsioTest
