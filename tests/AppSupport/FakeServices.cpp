#include "AppSupport/FakeServices.h"

#include "TamsioMac/App/AppPreferences.h"

namespace TamsioTest {

int RecordingAnalytics::count(const QString& event) const {
    int found = 0;
    for (const auto& sent : events) found += sent.first == event;
    return found;
}

TamsioMac::MacAppServices FakeServices::services() {
    auto services = TamsioMac::MacAppServices::inactive();
    services.analytics = &analytics;
    services.windows = &windows;
    return services;
}

std::unique_ptr<QSettings> clearedPreferences() {
    auto preferences = TamsioMac::openPreferences();
    preferences->clear();
    preferences->sync();
    return preferences;
}

} // namespace TamsioTest
