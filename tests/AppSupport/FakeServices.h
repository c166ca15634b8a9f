#pragma once

#include "TamsioMac/App/MacAppServices.h"

#include <QList>
#include <QPair>
#include <QSettings>

#include <memory>

namespace TamsioTest {

// Records every usage event in order.
class RecordingAnalytics final : public AnalyticsTracking {
public:
    void track(const QString& event, const QVariantMap& properties) override { events.append({event, properties}); }
    // How many times `event` was sent.
    int count(const QString& event) const;

    QList<QPair<QString, QVariantMap>> events;
};

// Records the window levels asked for.
class RecordingWindowPinning final : public TamsioMac::WindowPinning {
public:
    void applyPinnedOnTop(bool pinned) override { requests.append(pinned); }
    QList<bool> requests;
};

// The do-nothing services with a recording analytics client and window pinning.
struct FakeServices {
    RecordingAnalytics analytics;
    RecordingWindowPinning windows;

    TamsioMac::MacAppServices services();
};

// Empties the app's preferences (in the test program's scratch folder) and returns them.
std::unique_ptr<QSettings> clearedPreferences();

} // namespace TamsioTest
