#pragma once

#include <QObject>

#include <chrono>
#include <functional>

namespace TamsioMac {

// Delayed work on the GUI thread. Every delay of the app goes through one of these, so tests
// drive time instead of waiting for it.
class DelayScheduler {
public:
    virtual ~DelayScheduler() = default;
    // Runs `work` once after `delay`, unless `context` has been destroyed by then.
    virtual void schedule(std::chrono::milliseconds delay, const QObject* context, std::function<void()> work) = 0;
};

// The event loop's timers.
class TimerScheduler final : public DelayScheduler {
public:
    void schedule(std::chrono::milliseconds delay, const QObject* context, std::function<void()> work) override;
};

} // namespace TamsioMac
