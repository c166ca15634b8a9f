#pragma once

#include <QSettings>

#include <memory>

namespace TamsioMac {

// The app's stored preferences: ~/.config/Tamsio/Tamsio.conf (organisation and application
// "Tamsio"). Writers sync at once, so a quit at any moment loses nothing. A reader of a value
// stored in the background waits for it first (waitForStoredPreferences).
std::unique_ptr<QSettings> openPreferences();
// Writes `value` under `key` and syncs at once.
void storePreference(const char* key, const QVariant& value);
// Writes `value` under `key` on a thread of its own and returns at once: a write waits for the
// disk (the file's lock and its contents are flushed), which the GUI thread must not. Writes of
// one key in a row are made as one, the last value winning.
void storePreferenceInBackground(const char* key, const QVariant& value);
// Returns once every value stored in the background is on disk.
void waitForStoredPreferences();
// The value under `key`, for readers on the GUI thread that read it again and again. Every
// preferences object of the process waits while a value stored in the background is being
// synced to disk; meanwhile this gives the value it read last time, if there was one.
QVariant readPreference(const char* key);

namespace PreferenceKey {
inline constexpr char quitOnCloseMain[] = "tamsio.mac.quitOnCloseMain";
inline constexpr char cumulativeStats[] = "tamsio.mac.cumulativeStats";
} // namespace PreferenceKey

} // namespace TamsioMac
