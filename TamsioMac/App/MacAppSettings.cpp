/*
 * Reads the persisted settings back over the defaults when the state is made.
 */
#include "TamsioMac/App/MacAppSettings.h"

namespace TamsioMac {
namespace {

template <typename T>
void restore(StoredSetting<T>& setting, const QSettings& preferences) {
    // The current value is the fallback, so a missing key keeps the default.
    const QVariant stored = preferences.value(QLatin1String(setting.key), QVariant::fromValue(setting.value));
    setting.value = stored.template value<T>();
}

} // namespace

MacAppSettings MacAppSettings::restored() {
    MacAppSettings settings;
    const auto preferences = openPreferences();
    restore(settings.quitOnCloseMainWindow, *preferences);
    return settings;
}

} // namespace TamsioMac
