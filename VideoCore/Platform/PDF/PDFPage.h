#pragma once

#include <memory>

struct _PopplerPage;

namespace VideoCore {

class PDFBitmap;

// One page of an open PDFDocument, as a viewer shows it: its crop box turned by its /Rotate.
// (No renderer here draws the raw media box; for almost every file the two are the same.)
class PDFPage {
public:
    struct Size {
        double width;
        double height;
    };

    ~PDFPage();
    PDFPage(PDFPage&&) noexcept;
    PDFPage& operator=(PDFPage&&) noexcept;

    // The displayed box in points.
    Size displayedSize() const noexcept;

    // Paints the bitmap white and draws the displayed box scaled to fill it. False when drawing
    // failed.
    bool render(PDFBitmap& bitmap) const;

private:
    friend class PDFDocument;
    struct Unref {
        void operator()(_PopplerPage* page) const noexcept;
    };
    explicit PDFPage(_PopplerPage* page) noexcept : page_(page) {}

    std::unique_ptr<_PopplerPage, Unref> page_;
};

} // namespace VideoCore
