/*
 * Pure decisions for the tray popover, taken from the values passed in: which quick-mode pill is
 * lit, the recent rows and their size lines, what a row drag carries, and where the popover opens.
 * Only chooseQuickModePill changes anything, and it does so through MacAppState's setters.
 */
#include "TamsioMac/App/MenuBarPopoverModel.h"

#include "TamsioMac/App/MacAppState.h"
#include "TamsioMac/Models/AppStrings.h"
#include "TamsioMac/Models/ByteCountFormat.h"

#include <QMimeData>

#include <algorithm>

namespace TamsioMac::MenuBarPopover {

// The 10 MB pill is lit only for target mode with the 10 MB pick, so target mode with any other
// pick lights no pill.
QList<QuickModePillFace> quickModePills(UniversalVeskMode mode, MacTargetMBQuickPick pick) {
    return {
        {QuickModePill::smart, localized(u"umode.smart"), mode == UniversalVeskMode::smartVesk},
        {QuickModePill::tenMB, QStringLiteral("≤ 10 MB"),
         mode == UniversalVeskMode::targetMB && pick == MacTargetMBQuickPick::githubDiscord10},
        {QuickModePill::archive, localized(u"umode.archive"), mode == UniversalVeskMode::highQualityArchive},
    };
}

void chooseQuickModePill(MacAppState& state, QuickModePill pill) {
    switch (pill) {
    case QuickModePill::smart: state.setUniversalMode(UniversalVeskMode::smartVesk); return;
    // The mode is set first and then the pick, which together make quickModePills light this pill.
    case QuickModePill::tenMB:
        state.setUniversalMode(UniversalVeskMode::targetMB);
        state.setTargetMBPick(MacTargetMBQuickPick::githubDiscord10);
        return;
    case QuickModePill::archive: state.setUniversalMode(UniversalVeskMode::highQualityArchive); return;
    }
}

QList<CompressionTaskItem> recentItems(const QList<CompressionTaskItem>& items) {
    // The min keeps n within the list's size, as QList::first(n) requires. An empty list gives no
    // rows.
    return items.first(std::min(items.size(), recentItemCount));
}

std::optional<QString> recentSizeLine(const CompressionTaskItem& item) {
    // Only the presence of a compressed size is checked, not the status.
    if (!item.compressedSizeBytes) return std::nullopt;
    return formatFileByteCount(item.originalSizeBytes) + QStringLiteral(" → ") +
           formatFileByteCount(*item.compressedSizeBytes);
}

std::unique_ptr<QMimeData> recentItemDragData(const CompressionTaskItem& item) {
    auto data = std::make_unique<QMimeData>();
    // Before an output exists, the data is empty rather than null.
    if (item.outputURL) data->setUrls({*item.outputURL});
    return data;
}

// Example: screen (0,0,1920×1080), icon QRect(1800,0,24,24) and a 320×400 popover. The centre x is
// 1811, so x = 1651. The icon is in the top half, so y = 23+1+4 = 28. Clamping x to at most
// 1920−320 = 1600 gives (1600, 28).
QPoint popoverOrigin(QSize popover, QRect icon, QPoint cursor, QRect screen) {
    // A small gap keeps the popover's edge off the icon's own highlight.
    constexpr int gap = 4;
    // With no icon place, a 1×1 rect at the pointer stands in for the anchor.
    const QRect anchor = icon.isEmpty() ? QRect(cursor, QSize(1, 1)) : icon;
    int x = anchor.center().x() - popover.width() / 2;
    int y = anchor.center().y() < screen.center().y() ? anchor.bottom() + 1 + gap : anchor.top() - gap - popover.height();
    // The max keeps the upper bound at or above the lower one when the popover is larger than the
    // screen, as std::clamp needs. The popover then sits at the left or top edge.
    x = std::clamp(x, screen.left(), std::max(screen.left(), screen.right() + 1 - popover.width()));
    y = std::clamp(y, screen.top(), std::max(screen.top(), screen.bottom() + 1 - popover.height()));
    return {x, y};
}

} // namespace TamsioMac::MenuBarPopover
