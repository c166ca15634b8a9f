/*
 * Builds the application palette from the MacTheme colours for a light or dark appearance. It
 * applies that palette to Qt and the same appearance to KitPalette, so widgets and kit drawing
 * agree. The appearance comes from the user's mode. In system mode it comes from the desktop's
 * stated preference, with the palette Qt started with as the fallback.
 */
#include "TamsioMac/Views/AppPalette.h"

#include "TamsioMac/Views/Kit/KitPalette.h"

#include <QApplication>
#include <QPalette>

namespace TamsioMac {
namespace {

QPalette paletteFor(ThemeAppearance appearance) {
    using namespace MacTheme;
    QPalette palette;
    const QColor text = textPrimary(appearance);
    const QColor secondary = textSecondary(appearance);
    palette.setColor(QPalette::Window, canvas(appearance));
    palette.setColor(QPalette::Base, surface(appearance));
    palette.setColor(QPalette::AlternateBase, surfaceElevated(appearance));
    palette.setColor(QPalette::Button, surface(appearance));
    // setColor without a group sets every group; the loop below then overrides only the Disabled
    // group, so it must run after this one.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) palette.setColor(role, text);
    palette.setColor(QPalette::PlaceholderText, secondary);
    palette.setColor(QPalette::Highlight, emerald());
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, emerald());
    palette.setColor(QPalette::ToolTipBase, surface(appearance));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Mid, borderStrong(appearance));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, secondary);
    return palette;
}

} // namespace

ThemeAppearance systemAppearance(const DesktopColorScheme& desktop) {
    // Read at the first call even when the desktop states a preference then: later the palette in
    // force is ours. The theme is dark when its window is.
    static const ThemeAppearance theme = QApplication::palette().color(QPalette::Window).lightness() < 128
                                             ? ThemeAppearance::dark
                                             : ThemeAppearance::light;
    // A startup window colour of lightness 40 gives dark and one of 230 gives light; this fallback
    // is used only when the desktop states no preference.
    return desktop.preferredAppearance().value_or(theme);
}

ThemeAppearance effectiveAppearance(AppAppearanceMode mode, const DesktopColorScheme& desktop) {
    switch (mode) {
    case AppAppearanceMode::light: return ThemeAppearance::light;
    case AppAppearanceMode::dark: return ThemeAppearance::dark;
    case AppAppearanceMode::system: break;
    }
    return systemAppearance(desktop);
}

void applyAppPalette(AppAppearanceMode mode, const DesktopColorScheme& desktop) {
    const ThemeAppearance appearance = effectiveAppearance(mode, desktop);
    // KitPalette gets the same appearance, so custom-drawn parts match the Qt palette.
    QApplication::setPalette(paletteFor(appearance));
    KitPalette::setCurrent(appearance);
}

} // namespace TamsioMac
