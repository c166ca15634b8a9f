#pragma once

#include <memory>

struct _VipsImage;

namespace VideoCore {

// A decoded image held in memory, upright unless it was decoded without its orientation. Every
// encoding of one compression reads the same pixels, so they are decoded once.
class VipsDecodedImage {
public:
    // Takes ownership of a reference to an image whose pixels are already in memory.
    explicit VipsDecodedImage(_VipsImage* image);

    int width() const noexcept;
    int height() const noexcept;
    bool hasAlpha() const noexcept;

    // True when no pixel is noticeably translucent: the alpha band, cut to 8 bits, is redrawn at
    // most 64 x 64 pixels (stretched to fill, averaging what each cell covers) and every value is
    // at least 250. An image without alpha is opaque; one whose test cannot run counts as not.
    bool isEffectivelyOpaque() const;

    // The image for the platform layer's own use; the decoded image keeps its reference.
    _VipsImage* handle() const noexcept { return image_.get(); }

private:
    struct Unref {
        void operator()(_VipsImage* image) const noexcept;
    };
    std::unique_ptr<_VipsImage, Unref> image_;
};

} // namespace VideoCore
