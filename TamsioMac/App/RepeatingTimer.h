#pragma once

#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

namespace TamsioMac {

// A tick that repeats on the GUI thread until stopped. The app uses a Qt timer; tests tick a
// manual one by hand, so no test waits for real time to pass.
class RepeatingTimer {
public:
    virtual ~RepeatingTimer() = default;
    // Starts (or restarts) ticking every `interval`; the first tick comes one interval from now.
    virtual void start(std::chrono::milliseconds interval, std::function<void()> tick) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

class QtRepeatingTimer final : public RepeatingTimer {
public:
    void start(std::chrono::milliseconds interval, std::function<void()> tick) override {
        timer_.disconnect();
        QObject::connect(&timer_, &QTimer::timeout, std::move(tick));
        timer_.start(interval);
    }
    void stop() override { timer_.stop(); }
    bool isActive() const override { return timer_.isActive(); }

private:
    QTimer timer_;
};

} // namespace TamsioMac
