#pragma once

namespace TamsioMac {

// Keeps the app's standard windows above others. Panels (the result card, the drop shelf) keep
// their own level, and windows that are hidden or opened later are not changed.
class WindowPinning {
public:
    virtual ~WindowPinning() = default;
    virtual void applyPinnedOnTop(bool pinned) = 0;
};

} // namespace TamsioMac
