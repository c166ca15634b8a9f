#pragma once

#include <memory>

struct _PopplerPage;

namespace VideoCore {

class PdfBitmap;

// One page of an open PdfDocument, as a viewer shows it: its crop box turned by its /Rotate.
// (No renderer here draws the raw media box; for almost every file the two are the same.)
class PdfPage {
public:
    struct Size {
        double width;
        double height;
    };

    ~PdfPage();
    PdfPage(PdfPage&&) noexcept;
    PdfPage& operator=(PdfPage&&) noexcept;

    // The displayed box in points.
    Size displayedSize() const noexcept;

    // Paints the bitmap white and draws the displayed box scaled to fill it. False when drawing
    // failed.
    bool render(PdfBitmap& bitmap) const;

private:
    friend class PdfDocument;
    struct Unref {
        void operator()(_PopplerPage* page) const noexcept;
    };
    explicit PdfPage(_PopplerPage* page) noexcept : page_(page) {}

    std::unique_ptr<_PopplerPage, Unref> page_;
};

} // namespace VideoCore
