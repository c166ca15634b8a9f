/*
 * Opens a PDF with poppler-glib from an absolute file URI and hands out its pages by index. The
 * gchar and GError results sit in unique_ptrs with g_free and g_error_free deleters, so every
 * return path releases them. Any failure gives null or nothing.
 */
#include "VideoCore/Platform/PdfDocument.h"

#include "VideoCore/Platform/LibraryLogging.h"

#include <poppler.h>

namespace VideoCore {

namespace {
struct GFree {
    void operator()(gchar* text) const noexcept { g_free(text); }
};
struct ErrorFree {
    void operator()(GError* error) const noexcept { g_error_free(error); }
};
} // namespace

void PdfDocument::Unref::operator()(PopplerDocument* document) const noexcept { g_object_unref(document); }

std::unique_ptr<PdfDocument> PdfDocument::open(const std::filesystem::path& path) {
    silenceLibraryLogging();
    std::error_code ignored;
    // g_filename_to_uri accepts only absolute names.
    auto absolute = std::filesystem::absolute(path, ignored);
    // The error_code overloads turn a missing or unreadable path into null instead of an
    // exception.
    if (ignored || !std::filesystem::is_regular_file(absolute, ignored)) return nullptr;

    GError* rawError = nullptr;
    std::unique_ptr<gchar, GFree> uri(g_filename_to_uri(absolute.c_str(), nullptr, &rawError));
    std::unique_ptr<GError, ErrorFree> uriError(rawError);
    if (!uri) return nullptr;

    rawError = nullptr;
    // The document is opened with no password.
    PopplerDocument* document = poppler_document_new_from_file(uri.get(), nullptr, &rawError);
    std::unique_ptr<GError, ErrorFree> openError(rawError);
    if (!document) return nullptr;
    return std::unique_ptr<PdfDocument>(new PdfDocument(document));
}

PdfDocument::~PdfDocument() = default;

int PdfDocument::pageCount() const noexcept { return poppler_document_get_n_pages(document_.get()); }

std::optional<PdfPage> PdfDocument::page(int index) const {
    // The index is checked against the page count before poppler is asked.
    if (index < 0 || index >= pageCount()) return std::nullopt;
    PopplerPage* page = poppler_document_get_page(document_.get(), index);
    if (!page) return std::nullopt;
    // The page reference poppler returns now belongs to PdfPage, whose Unref drops it.
    return PdfPage(page);
}

} // namespace VideoCore
