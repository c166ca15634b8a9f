#pragma once

#include "TamsioMac/Models/MacTheme.h"
#include "VideoCore/Models/RawValueEnum.h"

#include <QColor>
#include <QString>

namespace TamsioMac {

// The tabs of the settings window, in sidebar order.
enum class SettingsTab {
    general,
    screenAndFolders,
    clipboard,
    video,
    images,
    pdf,
    audio,
    dropShelf,
    floatingHUD,
    mcpAndCLI,
    about,
};

// A key's text, except the literals "PDF" and "MCP & CLI".
QString title(SettingsTab tab);
// The symbol's name; the painted kit maps it to a freedesktop icon or a bundled drawing.
QString icon(SettingsTab tab);
QColor tint(SettingsTab tab, ThemeAppearance appearance);

} // namespace TamsioMac

template <>
struct VideoCore::RawValues<TamsioMac::SettingsTab> {
    static constexpr std::array<std::string_view, 11> names{
        "general", "screenAndFolders", "clipboard", "video",       "images", "pdf",
        "audio",   "dropShelf",        "floatingHUD", "mcpAndCLI", "about"};
};
