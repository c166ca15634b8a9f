#pragma once

namespace TamsioMac {

// Which clipboard contents the clipboard watch takes.
struct ClipboardWatchFilter {
    bool imageData = true;
    bool tiffData = true;
    bool imageFiles = false;
    bool videoFiles = true;
    bool pdfFiles = false;
    bool audioFiles = false;

    bool operator==(const ClipboardWatchFilter&) const = default;
};

} // namespace TamsioMac
