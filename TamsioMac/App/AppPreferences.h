#pragma once

#include <QSettings>

#include <memory>

namespace TamsioMac {

// The app's stored preferences: ~/.config/Tamsio/Tamsio.conf (organisation and application
// "Tamsio"). Writers sync at once, so a quit at any moment loses nothing. Opening never waits for
// a write in the background: a reader of a value stored that way waits for it first.
std::unique_ptr<QSettings> openPreferences();
// Writes `value` under `key` and syncs at once.
void storePreference(const char* key, const QVariant& value);
// Writes `value` under `key` on a thread of its own and returns at once: a write waits for the
// disk (the file's lock and its contents are flushed), which the GUI thread must not. Writes of
// one key in a row are made as one, the last value winning.
void storePreferenceInBackground(const char* key, const QVariant& value);
// Returns once every value stored in the background is on disk.
void waitForStoredPreferences();

namespace PreferenceKey {
inline constexpr char quitOnCloseMain[] = "tamsio.mac.quitOnCloseMain";
inline constexpr char cumulativeStats[] = "tamsio.mac.cumulativeStats";
} // namespace PreferenceKey

} // namespace TamsioMac
