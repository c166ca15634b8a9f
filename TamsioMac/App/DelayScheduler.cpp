/*
 * Hands delayed work to Qt's single-shot timer, which drops it if the context object is destroyed
 * first.
 */
#include "TamsioMac/App/DelayScheduler.h"

#include <QTimer>

namespace TamsioMac {

void TimerScheduler::schedule(std::chrono::milliseconds delay, const QObject* context, std::function<void()> work) {
    QTimer::singleShot(delay, context, std::move(work));
}

} // namespace TamsioMac
