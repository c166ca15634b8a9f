/*
 * Builds the settings panes' picker entries and row rules from the app's enums, the text table and
 * the app state. Most enum pickers list every case in declaration order through allCaseOptions.
 * The two quality pickers share three localised steps, and the codec and PDF pickers pair shown
 * text with values by hand. The remaining functions turn app state, lifetime statistics, folder
 * URLs and the process environment into rows' enabled flags and subtitles.
 */
#include "TamsioMac/App/SettingsPaneRules.h"

#include "TamsioMac/App/MacAppState.h"
#include "TamsioMac/Models/AppStrings.h"
#include "TamsioMac/Models/ByteCountFormat.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>

namespace TamsioMac {
namespace {

// Passes the length explicitly, so a view that does not end in a null character still converts
// exactly, read as UTF-8.
QString fromView(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Every case of `E` in declaration order, shown through `text`.
template <typename E, typename Text>
QList<PickerOption<E>> allCaseOptions(Text text) {
    QList<PickerOption<E>> options;
    // VideoCore::allCases gives the cases and their order. `text` turns each case into its shown
    // string, so the picker's order is the enum's order.
    for (E value : VideoCore::allCases<E>()) options.append({text(value), value});
    return options;
}

// The three quality steps that archive video and images share.
template <typename E>
QList<PickerOption<E>> qualityStepOptions() {
    // Both enum types must have highQuality, balanced and maxSpace cases. In the text table the
    // keys read "High Quality", "Balanced" and "Smallest File".
    return {{localized(u"archive.high"), E::highQuality},
            {localized(u"archive.balanced"), E::balanced},
            {localized(u"archive.max_space"), E::maxSpace}};
}

} // namespace

QList<PickerOption<AppAppearanceMode>> appearanceOptions() {
    return allCaseOptions<AppAppearanceMode>([](AppAppearanceMode mode) { return label(mode); });
}

QList<PickerOption<OutputSaveStrategy>> outputLocationOptions() {
    return allCaseOptions<OutputSaveStrategy>([](OutputSaveStrategy strategy) { return label(strategy); });
}

QList<PickerOption<VideoCore::VideoCodecChoice>> videoCodecOptions() {
    // Neither "H.264" nor "HEVC" is a key of the text table, so localized returns each string as
    // typed.
    return {{localized(u"H.264"), VideoCore::VideoCodecChoice::h264},
            {localized(u"HEVC"), VideoCore::VideoCodecChoice::hevc}};
}

QList<PickerOption<VideoCore::ArchiveQualityPreset>> archiveQualityOptions() {
    return qualityStepOptions<VideoCore::ArchiveQualityPreset>();
}

QList<PickerOption<VideoCore::ImageOutputFormat>> imageFormatOptions() {
    return allCaseOptions<VideoCore::ImageOutputFormat>(
        [](VideoCore::ImageOutputFormat format) { return fromView(VideoCore::displayName(format)); });
}

QList<PickerOption<VideoCore::ImageCompressionPreset>> imageQualityOptions() {
    return qualityStepOptions<VideoCore::ImageCompressionPreset>();
}

QList<PickerOption<VideoCore::PDFCompressionPreset>> pdfPresetOptions() {
    // None of these three strings is a table key, so they come back unchanged. The entries run
    // from the highest resolution to the smallest.
    return {{localized(u"200 DPI"), VideoCore::PDFCompressionPreset::highQuality},
            {localized(u"150 DPI"), VideoCore::PDFCompressionPreset::balanced},
            {localized(u"Compact (110 DPI)"), VideoCore::PDFCompressionPreset::maxSpace}};
}

QList<PickerOption<VideoCore::AudioCompressionPreset>> audioPresetOptions() {
    return allCaseOptions<VideoCore::AudioCompressionPreset>([](VideoCore::AudioCompressionPreset preset) {
        // The table maps "M4A · " to "M4A · %1", so each entry reads "M4A · " followed by the
        // preset's own label.
        return localizedFormat(u"M4A · ", fromView(VideoCore::label(preset)));
    });
}

const std::array<ClipboardFilterSwitch, 6>& clipboardFilterSwitches() {
    // Built once, on first call. Each entry pairs a text key with a pointer to the bool member of
    // ClipboardWatchFilter it toggles, so a pane reads or sets `filter.*member`. Every title key
    // here has a matching ".sub" key in the text table.
    static const std::array<ClipboardFilterSwitch, 6> switches{{
        {"clip.image_data", &ClipboardWatchFilter::imageData},
        {"clip.tiff_data", &ClipboardWatchFilter::tiffData},
        {"clip.video_files", &ClipboardWatchFilter::videoFiles},
        {"clip.image_files", &ClipboardWatchFilter::imageFiles},
        {"clip.pdf_files", &ClipboardWatchFilter::pdfFiles},
        {"clip.audio_files", &ClipboardWatchFilter::audioFiles},
    }};
    return switches;
}

bool clipboardFilterRowsEnabled(const MacAppState& state) { return state.isClipboardAutoMonitorEnabled(); }

bool formatBarRowEnabled(const MacAppState& state) { return state.showFloatingHUD(); }

QString watchFolderSubtitle(const std::optional<QUrl>& folder, const char* fallbackKey) {
    if (folder) {
        // A folder written with a final slash is named by its last non-empty part; the root by "/".
        const QString path = QDir::cleanPath(folder->isLocalFile() ? folder->toLocalFile() : folder->path());
        const QString name = QFileInfo(path).fileName();
        return name.isEmpty() ? path : name;
    }
    // The key is read as Latin-1 and looked up as given. A key missing from the table is shown as
    // its own text.
    return localized(QString::fromLatin1(fallbackKey));
}

QString lifetimeSavedText(const CumulativeStats& stats) {
    // std::max turns a negative total into 0 before formatting, so -500 is shown the same as 0.
    return formatFileByteCount(std::max<qint64>(0, stats.totalBytesSaved));
}

QString lifetimeFilesText(const CumulativeStats& stats) {
    // The count is formatted with the default locale's digit grouping, so 1234 reads "1,234 files
    // compressed" in an English locale.
    return localizedFormat(u"settings.about.files_count", QLocale().toString(stats.totalFilesProcessed));
}

bool isWaylandSession(const QProcessEnvironment& environment) {
    // Either test is enough: XDG_SESSION_TYPE equals "wayland", or WAYLAND_DISPLAY is non-empty. A
    // missing variable reads as empty, so an environment with neither gives false.
    return environment.value(QStringLiteral("XDG_SESSION_TYPE")) == QLatin1String("wayland") ||
           !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
}

} // namespace TamsioMac
