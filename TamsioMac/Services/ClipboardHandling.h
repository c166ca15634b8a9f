#pragma once

#include "TamsioMac/Models/ClipboardWatchFilter.h"

namespace TamsioMac {

// The clipboard service the state owns: copies results and watches the clipboard. Created by the
// state first of all, so it records the clipboard's change count as it stands at launch.
class ClipboardHandling {
public:
    virtual ~ClipboardHandling() = default;

    // The watch's own copy of the filter; the next poll uses it.
    virtual ClipboardWatchFilter filter() const = 0;
    virtual void setFilter(const ClipboardWatchFilter& filter) = 0;
};

} // namespace TamsioMac
