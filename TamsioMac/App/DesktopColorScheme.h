#pragma once

#include "TamsioMac/Models/MacTheme.h"

#include <functional>
#include <optional>

namespace TamsioMac {

// The desktop's light or dark preference, where the desktop reports one, followed while the app
// runs. Every call and report happens on the GUI thread.
class DesktopColorScheme {
public:
    virtual ~DesktopColorScheme() = default;

    // Dark or light as the desktop prefers; none while it has not said, when it has no preference,
    // or when there is no one to ask.
    virtual std::optional<ThemeAppearance> preferredAppearance() const = 0;
    // `onChange` runs after each change of the preference, the desktop's first answer included.
    virtual void watch(std::function<void()> onChange) = 0;
};

} // namespace TamsioMac
