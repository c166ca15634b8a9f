#pragma once

#include "TamsioMac/Models/AppAppearanceMode.h"
#include "TamsioMac/Models/MacTheme.h"

namespace TamsioMac {

// Whether the desktop's theme is light or dark, as it was before the app's palette replaced it.
ThemeAppearance systemAppearance();
// Light or dark as the setting says, the desktop's own for `system`.
ThemeAppearance effectiveAppearance(AppAppearanceMode mode);
// Gives every window the colours of `mode`.
void applyAppPalette(AppAppearanceMode mode);

} // namespace TamsioMac
