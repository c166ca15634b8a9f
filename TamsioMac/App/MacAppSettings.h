#pragma once

#include "TamsioMac/App/AppPreferences.h"
#include "TamsioMac/App/EngineRequests.h"
#include "TamsioMac/Models/AppAppearanceMode.h"
#include "TamsioMac/Models/ClipboardWatchFilter.h"
#include "TamsioMac/Models/OutputSaveStrategy.h"
#include "TamsioMac/Models/SettingsTab.h"

#include <QVariant>

namespace TamsioMac {

// A setting that survives a relaunch: read when the state is made, and written under `key` on every
// assignment, changed or not, so the stored value always follows the control.
template <typename T>
struct StoredSetting {
    const char* key;
    T value;
};

template <typename T>
inline constexpr bool isStoredSetting = false;
template <typename T>
inline constexpr bool isStoredSetting<StoredSetting<T>> = true;

// The user's settings, each said once: its value at launch, and its key when it persists. Every
// setting not stored starts from its default at each launch. `MacAppState` publishes each one as a
// property of the same name. Those that shape a job are its RequestSettings.
struct MacAppSettings : RequestSettings {
    OutputSaveStrategy outputStrategy = OutputSaveStrategy::besideSource;
    AppAppearanceMode appearanceMode = AppAppearanceMode::system;
    SettingsTab selectedSettingsTab = SettingsTab::general;
    bool showFormatBarInHUD = true;
    StoredSetting<bool> quitOnCloseMainWindow{PreferenceKey::quitOnCloseMain, false};
    ClipboardWatchFilter clipboardFilter;
    bool autoCopyToClipboard = true;
    bool showFloatingHUD = true;

    // The defaults with the stored settings read over them.
    static MacAppSettings restored();
};

template <typename T>
void store(const StoredSetting<T>& setting) {
    storePreference(setting.key, QVariant::fromValue(setting.value));
}

} // namespace TamsioMac
