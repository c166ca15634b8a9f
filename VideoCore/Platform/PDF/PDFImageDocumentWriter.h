#pragma once

#include "VideoCore/Platform/PDF/JPEGData.h"

#include <filesystem>
#include <memory>

namespace VideoCore {

// Writes a new PDF whose every page shows one JPEG image filling it, the JPEG bytes embedded
// unchanged (/DCTDecode). The document carries nothing else: no text, links, outline or document
// information. Pages are kept in memory as JPEG bytes until finish() writes the file.
class PDFImageDocumentWriter {
public:
    // Opens and empties the destination (never following a symbolic link), so that an output that
    // cannot be written fails before any page is drawn. Throws PlatformError.
    explicit PDFImageDocumentWriter(const std::filesystem::path& destination);
    ~PDFImageDocumentWriter();
    PDFImageDocumentWriter(const PDFImageDocumentWriter&) = delete;
    PDFImageDocumentWriter& operator=(const PDFImageDocumentWriter&) = delete;

    // Appends a page of pageWidth x pageHeight points with its box at (0, 0), showing `jpeg`
    // (pixelWidth x pixelHeight, RGB) stretched over the whole page.
    void addPage(JPEGData jpeg, int pixelWidth, int pixelHeight, double pageWidth, double pageHeight);

    // Writes the document and closes the file. Throws PlatformError when any part of it could not
    // be written (a full disk gives an error, never a truncated file).
    void finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace VideoCore
