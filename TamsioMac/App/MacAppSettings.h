#pragma once

#include "TamsioMac/App/AppPreferences.h"
#include "TamsioMac/Models/AppAppearanceMode.h"
#include "TamsioMac/Models/ClipboardWatchFilter.h"
#include "TamsioMac/Models/MacTargetMBQuickPick.h"
#include "TamsioMac/Models/OutputSaveStrategy.h"
#include "TamsioMac/Models/SettingsTab.h"
#include "TamsioMac/Models/UniversalVeskMode.h"
#include "VideoCore/Audio/AudioCompressionPreset.h"
#include "VideoCore/Image/ImageCompressionPreset.h"
#include "VideoCore/Image/ImageOutputFormat.h"
#include "VideoCore/Models/ArchiveQualityPreset.h"
#include "VideoCore/Models/VideoCodecChoice.h"
#include "VideoCore/Models/VideoResolutionCap.h"
#include "VideoCore/PDF/PDFCompressionPreset.h"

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
// property of the same name.
struct MacAppSettings {
    UniversalVeskMode universalMode = UniversalVeskMode::smartVesk;
    bool preferLosslessMOVRemux = false;
    MacTargetMBQuickPick targetMBPick = MacTargetMBQuickPick::githubDiscord10;
    double customTargetMB = 10.0;
    VideoCore::ArchiveQualityPreset archivePreset = VideoCore::ArchiveQualityPreset::balanced;
    VideoCore::VideoCodecChoice videoCodec = VideoCore::VideoCodecChoice::h264;
    VideoCore::VideoResolutionCap resolutionCap = VideoCore::VideoResolutionCap::automatic;
    bool preserve60FPS = true;
    bool stripGPSOnShare = true;
    VideoCore::ImageCompressionPreset imagePreset = VideoCore::ImageCompressionPreset::balanced;
    VideoCore::ImageOutputFormat imageOutputFormat = VideoCore::ImageOutputFormat::smart;
    VideoCore::PDFCompressionPreset pdfPreset = VideoCore::PDFCompressionPreset::balanced;
    VideoCore::AudioCompressionPreset audioPreset = VideoCore::AudioCompressionPreset::balanced;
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
