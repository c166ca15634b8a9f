/*
 * Turns counters, picks and widths into the main window's texts and gallery layout, with no widget
 * involved. Each function stands alone. Byte counts go through formatFileByteCount, labels go
 * through the text table, and the gallery's columns come from the three gallery constants.
 */
#include "TamsioMac/App/WorkspacePresentation.h"

#include "TamsioMac/Models/AppStrings.h"
#include "TamsioMac/Models/ByteCountFormat.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace TamsioMac::WorkspacePresentation {

std::optional<QString> lifetimeSavedText(std::int64_t totalBytesSaved) {
    if (totalBytesSaved <= 0) return std::nullopt;
    return u'-' + formatFileByteCount(totalBytesSaved);
}

QString targetChipText(MacTargetMBQuickPick pick, MacTargetMBQuickPick selected, double customTargetMB) {
    if (pick == MacTargetMBQuickPick::custom && selected == MacTargetMBQuickPick::custom)
        return QString::number(static_cast<std::int64_t>(std::trunc(customTargetMB))) + QStringLiteral(" MB");
    return label(pick);
}

QString compactTargetChipText(MacTargetMBQuickPick pick, MacTargetMBQuickPick selected, double customTargetMB) {
    const QString text = targetChipText(pick, selected, customTargetMB);
    const qsizetype sizeStart = text.lastIndexOf(u'\u00B7');
    // Keeps what follows the last middle dot, trimmed, so "X · 10 MB" gives "10 MB". A label
    // without a dot is returned whole.
    return sizeStart < 0 ? text : text.mid(sizeStart + 1).trimmed();
}

QString queueTitle(qsizetype itemCount) { return localizedFormat(u"queue.title", QLocale().toString(itemCount)); }

std::optional<QString> sessionSavedText(std::int64_t sessionSavedBytes) {
    // Zero and negative totals both give none.
    if (sessionSavedBytes < 1) return std::nullopt;
    return localized(u"queue.saved_prefix") + u' ' + formatFileByteCount(sessionSavedBytes);
}

QString screenPillLabel(bool active, const std::optional<QString>& folderName) {
    if (!active) return localized(u"status.bar.screen_off");
    // Without a folder name, the localised "Desktop" fills %1, giving "Screenshots: watching
    // Desktop".
    return localizedFormat(u"status.bar.screen_on", folderName.value_or(localized(u"watch.desktop_default")));
}

GalleryColumns galleryColumns(double availableWidth) {
    const int count = std::max(
        1, static_cast<int>(std::floor((availableWidth + gallerySpacing) / (galleryMinimumColumnWidth + gallerySpacing))));
    const double shared = (availableWidth - gallerySpacing * (count - 1)) / count;
    // Three columns share 800 - 28 = 772, about 257.3 each. A single column on a very wide area is
    // capped at 340, and a negative share is clamped to 0.
    return {count, std::clamp(shared, 0.0, galleryMaximumColumnWidth)};
}

} // namespace TamsioMac::WorkspacePresentation
