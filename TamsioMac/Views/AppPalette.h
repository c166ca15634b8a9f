#pragma once

#include "TamsioMac/App/DesktopColorScheme.h"
#include "TamsioMac/Models/AppAppearanceMode.h"
#include "TamsioMac/Models/MacTheme.h"

namespace TamsioMac {

// Whether the desktop is light or dark: as `desktop` prefers, where it says; otherwise as the
// desktop theme's palette was before the app's replaced it.
ThemeAppearance systemAppearance(const DesktopColorScheme& desktop);
// Light or dark as the setting says, the desktop's own for `system`.
ThemeAppearance effectiveAppearance(AppAppearanceMode mode, const DesktopColorScheme& desktop);
// Gives every window, and every painted control, the colours of `mode`.
void applyAppPalette(AppAppearanceMode mode, const DesktopColorScheme& desktop);

} // namespace TamsioMac
