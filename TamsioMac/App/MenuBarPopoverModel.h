#pragma once

#include "TamsioMac/Models/CompressionTaskItem.h"
#include "TamsioMac/Models/MacTargetMBQuickPick.h"
#include "TamsioMac/Models/UniversalVeskMode.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>

class QMimeData;

namespace TamsioMac {

class MacAppState;

// The tray popover's rules, decided without a screen.
namespace MenuBarPopover {

// The three quick-mode pills, in the order they are shown.
enum class QuickModePill { smart, tenMB, archive };

struct QuickModePillFace {
    QuickModePill pill;
    QString title;
    bool active;
};

// The pills' titles and which one is lit: none while the target-size mode aims at another size.
QList<QuickModePillFace> quickModePills(UniversalVeskMode mode, MacTargetMBQuickPick pick);
// What a tap on a pill sets; the 10 MB pill also picks that size.
void chooseQuickModePill(MacAppState& state, QuickModePill pill);

// The rows of the recent list: the first three items, which are the newest.
inline constexpr qsizetype recentItemCount = 3;
QList<CompressionTaskItem> recentItems(const QList<CompressionTaskItem>& items);

// "12 MB → 3.4 MB" once the item has an output size, whatever its status now.
std::optional<QString> recentSizeLine(const CompressionTaskItem& item);

// What dragging a recent row carries: its output file, or nothing before it has one.
std::unique_ptr<QMimeData> recentItemDragData(const CompressionTaskItem& item);

// Where the popover's top-left corner goes: centred under a tray icon on a top panel or above
// one on a bottom panel, at the pointer when the icon's place is unknown (an empty `icon`), and
// always wholly on `screen`.
QPoint popoverOrigin(QSize popover, QRect icon, QPoint cursor, QRect screen);

} // namespace MenuBarPopover
} // namespace TamsioMac
