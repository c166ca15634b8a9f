#pragma once

namespace VideoCore {

// Which of the source's metadata an encoded image carries. The orientation is always written as 1
// (upright), because the decoder has already turned the pixels; the ICC profile is always kept,
// since dropping it shifts the colours.
struct ImageMetadataFilter {
    // Remove the location: every EXIF GPS field and the XMP packet (which can repeat it).
    bool stripGPS = false;
    // Keep nothing but the orientation and the colour profile.
    bool stripAll = false;

    friend bool operator==(const ImageMetadataFilter&, const ImageMetadataFilter&) = default;
};

} // namespace VideoCore
