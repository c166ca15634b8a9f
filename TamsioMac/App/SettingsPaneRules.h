#pragma once

#include "TamsioMac/Models/AppAppearanceMode.h"
#include "TamsioMac/Models/ClipboardWatchFilter.h"
#include "TamsioMac/Models/CumulativeStats.h"
#include "TamsioMac/Models/OutputSaveStrategy.h"
#include "VideoCore/Audio/AudioCompressionPreset.h"
#include "VideoCore/Image/ImageCompressionPreset.h"
#include "VideoCore/Image/ImageOutputFormat.h"
#include "VideoCore/Models/ArchiveQualityPreset.h"
#include "VideoCore/Models/VideoCodecChoice.h"
#include "VideoCore/PDF/PDFCompressionPreset.h"

#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QUrl>

#include <array>
#include <optional>

namespace TamsioMac {

class MacAppState;

// One entry of a settings picker: the text shown (already looked up) and the value it selects.
template <typename T>
struct PickerOption {
    QString text;
    T value;
};

// The pickers' entries, in the order they are listed.
QList<PickerOption<AppAppearanceMode>> appearanceOptions();
QList<PickerOption<OutputSaveStrategy>> outputLocationOptions();
QList<PickerOption<VideoCore::VideoCodecChoice>> videoCodecOptions();
QList<PickerOption<VideoCore::ArchiveQualityPreset>> archiveQualityOptions();
QList<PickerOption<VideoCore::ImageOutputFormat>> imageFormatOptions();
QList<PickerOption<VideoCore::ImageCompressionPreset>> imageQualityOptions();
QList<PickerOption<VideoCore::PDFCompressionPreset>> pdfPresetOptions();
QList<PickerOption<VideoCore::AudioCompressionPreset>> audioPresetOptions();

// The index of `value` among `options`, or -1.
template <typename T>
int optionIndex(const QList<PickerOption<T>>& options, T value) {
    for (qsizetype i = 0; i < options.size(); ++i)
        if (options[i].value == value) return static_cast<int>(i);
    return -1;
}

// The clipboard pane's filter switches in their order (video files before image files). The
// subtitle key is the title key followed by ".sub".
struct ClipboardFilterSwitch {
    const char* titleKey;
    bool ClipboardWatchFilter::*member;
};
const std::array<ClipboardFilterSwitch, 6>& clipboardFilterSwitches();

// A row that cannot be used now is drawn at this opacity and keeps showing its value.
constexpr double disabledRowOpacity = 0.45;
// The clipboard filter can be changed only while the clipboard watch runs.
bool clipboardFilterRowsEnabled(const MacAppState& state);
// The result card's format buttons can be changed only while the card is shown.
bool formatBarRowEnabled(const MacAppState& state);

// A watched folder's row: the folder's name, or the localised `fallbackKey` without a folder.
QString watchFolderSubtitle(const std::optional<QUrl>& folder, const char* fallbackKey);

// The lifetime saving as a byte count; a negative total reads as nothing saved.
QString lifetimeSavedText(const CumulativeStats& stats);
QString lifetimeFilesText(const CumulativeStats& stats);

// Whether the desktop session is Wayland, where no program sees global keys or drags, so the
// drop shelf's triggers are off and a desktop shortcut runs `tamsio --toggle-shelf` instead.
bool isWaylandSession(const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

} // namespace TamsioMac
