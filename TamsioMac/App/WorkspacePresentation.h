#pragma once

#include "TamsioMac/Models/MacTargetMBQuickPick.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace TamsioMac {

// The main window's rules for what its regions show, decided without a screen.
namespace WorkspacePresentation {

// The toolbar's lifetime pill: "-" and the byte count, or none before anything was saved.
std::optional<QString> lifetimeSavedText(std::int64_t totalBytesSaved);

// A target-size chip's text; the selected custom chip shows the slider's whole megabytes.
QString targetChipText(MacTargetMBQuickPick pick, MacTargetMBQuickPick selected, double customTargetMB);
// The same chip in a strip too narrow for every label: the size alone ("10 MB"), where the label
// names the services that size suits.
QString compactTargetChipText(MacTargetMBQuickPick pick, MacTargetMBQuickPick selected, double customTargetMB);

// The custom-size slider's range and step, whole megabytes.
inline constexpr int customTargetMinimumMB = 2;
inline constexpr int customTargetMaximumMB = 200;

QString queueTitle(qsizetype itemCount);
// The queue bar's session saving (MacAppState::sessionSavedBytes), or none while nothing was saved.
std::optional<QString> sessionSavedText(std::int64_t sessionSavedBytes);

// The screen-recording pill's label; `folderName` is none when no screen-capture folder is known.
QString screenPillLabel(bool active, const std::optional<QString>& folderName);

// The gallery's adaptive columns: as many as fit at their narrowest, sharing the width, each at
// most `maximumWidth`.
struct GalleryColumns {
    int count;
    double width;
};
inline constexpr double galleryMinimumColumnWidth = 248;
inline constexpr double galleryMaximumColumnWidth = 340;
inline constexpr double gallerySpacing = 14;
GalleryColumns galleryColumns(double availableWidth);

} // namespace WorkspacePresentation
} // namespace TamsioMac
