#pragma once

#include "TamsioMac/App/WindowPinning.h"

namespace TamsioMac {

// Pins by asking the window manager for the "above" state (_NET_WM_STATE_ABOVE): changing a
// visible window's flags would unmap it on X11. Other platforms get the stay-on-top hint.
class X11WindowPinning final : public WindowPinning {
public:
    void applyPinnedOnTop(bool pinned) override;
};

} // namespace TamsioMac
