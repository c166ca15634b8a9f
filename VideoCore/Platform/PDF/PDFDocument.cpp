#include "VideoCore/Platform/PDF/PDFDocument.h"

#include "VideoCore/Platform/PDF/PopplerLogging.h"
#include "VideoCore/Platform/System/SourceFile.h"
#include "VideoCore/Platform/System/SystemCall.h"

#include <cerrno>
#include <fcntl.h>

#include <poppler.h>

namespace VideoCore {

namespace {
struct ErrorFree {
    void operator()(GError* error) const noexcept { g_error_free(error); }
};
} // namespace

void PDFDocument::Unref::operator()(PopplerDocument* document) const noexcept { g_object_unref(document); }

std::unique_ptr<PDFDocument> PDFDocument::open(const std::filesystem::path& path) {
    silencePopplerLogging();
    // Whatever stands at the name, if it is no regular file, it is no document we can open.
    const std::shared_ptr<const SourceFile> file = SourceFile::open(path);
    // poppler takes the descriptor it is given; it reads the one we opened, never the name.
    const int fd = retryingOnInterrupt([&] { return ::fcntl(file->descriptor(), F_DUPFD_CLOEXEC, 0); });
    if (fd < 0) throw errnoError(errno);

    GError* rawError = nullptr;
    PopplerDocument* document = poppler_document_new_from_fd(fd, nullptr, &rawError);
    std::unique_ptr<GError, ErrorFree> openError(rawError);
    if (!document) {
        if (!openError) throw PlatformError("poppler could not open the document", "poppler", 0);
        throw PlatformError(openError->message, "poppler", openError->code);
    }
    return std::unique_ptr<PDFDocument>(new PDFDocument(document));
}

PDFDocument::~PDFDocument() = default;

int PDFDocument::pageCount() const noexcept { return poppler_document_get_n_pages(document_.get()); }

std::optional<PDFPage> PDFDocument::page(int index) const {
    if (index < 0 || index >= pageCount()) return std::nullopt;
    PopplerPage* page = poppler_document_get_page(document_.get(), index);
    if (!page) return std::nullopt;
    return PDFPage(page);
}

} // namespace VideoCore
