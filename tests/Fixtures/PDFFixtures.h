#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace TamsioTest {

// One page of a drawn test document.
struct PDFFixturePage {
    double width = 612;
    double height = 792;
    // A photo-like picture (smooth colours and grain) over most of the page, as a scan would have.
    bool photo = false;
};

// A document drawn with cairo's PDF surface: a heading and lines of real text on every page, plus
// a picture where asked.
void writeDrawnPDF(const std::filesystem::path& path, const std::vector<PDFFixturePage>& pages);

// A one-page document written by hand, for page boxes that a drawing library never writes.
struct PDFRawPage {
    std::array<double, 4> mediaBox{0, 0, 612, 792};
    std::optional<std::array<double, 4>> cropBox;
    int rotate = 0;
    std::string content; // the page's content stream, e.g. "1 0 0 rg 0 0 50 50 re f"
    // Lists a second page that points at no object, as a damaged file can.
    bool danglingSecondPage = false;
    // Form XObjects named /F0, /F1, ... with these content streams; the page and every form may
    // draw any of them ("/F0 Do").
    std::vector<std::string> forms{};
};
void writeRawPDF(const std::filesystem::path& path, const PDFRawPage& page);

// A page that takes hours to draw in a file of a few kilobytes: forms that each draw the form
// below them ten times, `levels` deep, the last one a filled square.
PDFRawPage nestedFormsPage(int levels);

// An 8-bit RGB picture read back from `pdftoppm`.
struct RenderedPage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;

    std::array<int, 3> pixel(int x, int y) const;
};

// Page `page` (from 1) of a PDF drawn by pdftoppm at `dpi` as a viewer shows it (crop box, turned);
// empty when it could not be drawn.
RenderedPage renderPDFPage(const std::filesystem::path& pdf, int page, double dpi);

// The mean absolute difference of two renderings of the same size, 0...255 (255 when the sizes
// differ), compared as averages over squares of `block` pixels, so that the two ways of drawing
// fine text (vector against picture) do not count as a difference.
double meanDifference(const RenderedPage& a, const RenderedPage& b, int block = 1);

// Files an engine call left in the temporary directory under the source's name ("<stem>_vesk...").
std::vector<std::filesystem::path> outputsLeftFor(const std::filesystem::path& source);

} // namespace TamsioTest
