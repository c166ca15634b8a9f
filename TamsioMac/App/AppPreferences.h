#pragma once

#include <QSettings>

#include <memory>

namespace TamsioMac {

// The app's stored preferences: ~/.config/Tamsio/Tamsio.conf (organisation and application
// "Tamsio"). Writers call sync() at once, so a quit at any moment loses nothing.
std::unique_ptr<QSettings> openPreferences();
// Writes `value` under `key` and syncs at once.
void storePreference(const char* key, const QVariant& value);

namespace PreferenceKey {
inline constexpr char quitOnCloseMain[] = "tamsio.mac.quitOnCloseMain";
inline constexpr char cumulativeStats[] = "tamsio.mac.cumulativeStats";
} // namespace PreferenceKey

} // namespace TamsioMac
