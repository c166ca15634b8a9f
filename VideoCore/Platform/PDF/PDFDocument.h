#pragma once

#include "VideoCore/Platform/PDF/PDFPage.h"

#include <filesystem>
#include <memory>
#include <optional>

struct _PopplerDocument;

namespace VideoCore {

// A PDF document opened for drawing its pages (poppler).
class PDFDocument {
public:
    // The open document, never null. Throws SourceFileError when no regular file stands at `path`,
    // and PlatformError with poppler's text when the file cannot be opened as a PDF: not a PDF,
    // damaged beyond repair, or locked with a password.
    static std::unique_ptr<PDFDocument> open(const std::filesystem::path& path);

    ~PDFDocument();
    PDFDocument(const PDFDocument&) = delete;
    PDFDocument& operator=(const PDFDocument&) = delete;

    int pageCount() const noexcept;
    // Page `index` (from 0), or nothing when it cannot be fetched.
    std::optional<PDFPage> page(int index) const;

private:
    struct Unref {
        void operator()(_PopplerDocument* document) const noexcept;
    };
    explicit PDFDocument(_PopplerDocument* document) noexcept : document_(document) {}

    std::unique_ptr<_PopplerDocument, Unref> document_;
};

} // namespace VideoCore
