/*
 * Makes PDF test documents in two ways. One draws multi-page documents through cairo with text and
 * generated photo-like pictures. The other writes a single page by hand with fixed object numbers,
 * so boxes, rotation, form XObjects and a dangling page reference can be set freely. renderPDFPage
 * reads pages back through pdftoppm into an RGB buffer, and meanDifference compares two such
 * buffers block by block. outputsLeftFor lists files in the temporary directory.
 */
#include "Fixtures/PDFFixtures.h"

#include "Fixtures/Process.h"
#include "Fixtures/TemporaryFolder.h"

#include <cairo/cairo-pdf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace TamsioTest {

namespace {

// Deleters let unique_ptr release cairo surfaces and contexts on every path, exceptions included.
struct SurfaceDestroy {
    void operator()(cairo_surface_t* surface) const noexcept { cairo_surface_destroy(surface); }
};
struct ContextDestroy {
    void operator()(cairo_t* context) const noexcept { cairo_destroy(context); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDestroy>;
using Context = std::unique_ptr<cairo_t, ContextDestroy>;

// A picture with smooth colour fields and grain, which compresses like a photograph.
Surface makePhoto(int width, int height, std::uint32_t seed) {
    // RGB24 keeps each pixel as a native-endian 32-bit word with red in bits 16 to 23. Rows are
    // addressed through the stride, which can exceed width * 4.
    Surface photo(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
    auto* data = cairo_image_surface_get_data(photo.get());
    const int stride = cairo_image_surface_get_stride(photo.get());
    // A linear congruential generator gives the grain; its top four bits minus 8 give a value from
    // -8 to 7, and the same seed always gives the same picture.
    std::uint32_t state = seed * 2654435761u + 1;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            int grain = static_cast<int>(state >> 28) - 8;
            auto channel = [&](double wave) {
                // A wave from -1 to 1 maps to 28 to 228 before grain, then is clamped: a wave of 1
                // with grain 7 gives 235.
                return static_cast<std::uint32_t>(std::clamp(static_cast<int>(128 + 100 * wave) + grain, 0, 255));
            };
            double u = x / static_cast<double>(width), v = y / static_cast<double>(height);
            row[x] = channel(std::sin(6 * u + seed)) << 16 | channel(std::cos(5 * v + 2 * u)) << 8 |
                     channel(std::sin(4 * (u + v) + seed));
        }
    }
    // Pixels were written straight into the surface's memory, and cairo must be told so before it
    // reads them.
    cairo_surface_mark_dirty(photo.get());
    return photo;
}

void drawPage(cairo_t* context, const PDFFixturePage& page, int number) {
    cairo_set_source_rgb(context, 0.1, 0.1, 0.3);
    cairo_select_font_face(context, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(context, 24);
    cairo_move_to(context, 48, 64);
    cairo_show_text(context, ("Quarterly report, page " + std::to_string(number)).c_str());

    cairo_select_font_face(context, "serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(context, 11);
    cairo_set_source_rgb(context, 0, 0, 0);
    // Lines go every 16 points from 96 until 48 above the bottom: on a 792-point page the last is
    // at 736, 41 lines in all.
    for (double y = 96; y < page.height - 48; y += 16) {
        cairo_move_to(context, 48, y);
        cairo_show_text(context, "The quick brown fox jumps over the lazy dog while the figures are checked twice.");
    }

    if (page.photo) {
        // The picture fills the page between 48-point side margins and half the height less 160:
        // 516 x 316 points on a 612 x 792 page. It is seeded by page number, so each page's
        // picture differs.
        const double width = page.width - 96, height = (page.height - 160) / 2;
        Surface photo = makePhoto(640, 400, static_cast<std::uint32_t>(number));
        // The context is shared by every page, so the transform and the picture source are
        // restored before the next page is drawn.
        cairo_save(context);
        cairo_translate(context, 48, 120);
        cairo_scale(context, width / 640, height / 400);
        cairo_set_source_surface(context, photo.get(), 0, 0);
        cairo_paint(context);
        cairo_restore(context);
    }
}

std::string formatBox(const std::array<double, 4>& box) {
    std::ostringstream text;
    // The classic locale keeps '.' as the decimal point, as PDF syntax needs, whatever the global
    // locale.
    text.imbue(std::locale::classic());
    text << "[" << box[0] << " " << box[1] << " " << box[2] << " " << box[3] << "]";
    return text.str();
}

} // namespace

void writeDrawnPDF(const std::filesystem::path& path, const std::vector<PDFFixturePage>& pages) {
    if (pages.empty()) throw std::invalid_argument("a drawn document needs a page");
    // The surface must be created with a size, so it takes the first page's; each page then sets
    // its own before drawing.
    Surface surface(cairo_pdf_surface_create(path.c_str(), pages.front().width, pages.front().height));
    Context context(cairo_create(surface.get()));
    for (std::size_t i = 0; i < pages.size(); ++i) {
        cairo_pdf_surface_set_size(surface.get(), pages[i].width, pages[i].height);
        drawPage(context.get(), pages[i], static_cast<int>(i + 1));
        cairo_show_page(context.get());
    }
    // The context is released before the surface is finished, which writes the file; write errors
    // show in the status checked after that.
    context.reset();
    cairo_surface_finish(surface.get());
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cairo PDF failed");
}

void writeRawPDF(const std::filesystem::path& path, const PDFRawPage& page) {
    std::string pageEntries = "/MediaBox " + formatBox(page.mediaBox);
    if (page.cropBox) pageEntries += " /CropBox " + formatBox(*page.cropBox);
    if (page.rotate) pageEntries += " /Rotate " + std::to_string(page.rotate);
    // Objects 1-4 as below; 5 the resources every form shares; the forms from 6 on.
    std::string formNames;
    // Forms are named from 0 and placed from object 6: /F0 is 6 0 R and /F1 is 7 0 R.
    for (std::size_t i = 0; i < page.forms.size(); ++i)
        formNames += " /F" + std::to_string(i) + " " + std::to_string(6 + i) + " 0 R";
    // A non-empty dictionary must end with a space, because /Length is appended to it directly.
    auto stream = [](const std::string& dictionary, const std::string& content) {
        return "<< " + dictionary + "/Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream";
    };
    std::vector<std::string> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        page.danglingSecondPage ? "<< /Type /Pages /Kids [3 0 R " + std::to_string(6 + page.forms.size()) + " 0 R] /Count 2 >>"
                                : "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R " + pageEntries + " /Resources 5 0 R /Contents 4 0 R >>",
        stream("", page.content),
        "<< /XObject <<" + formNames + " >> >>",
    };
    for (const auto& form : page.forms)
        objects.push_back(stream("/Type /XObject /Subtype /Form /BBox " + formatBox(page.mediaBox) + " /Resources 5 0 R ", form));
    std::string file = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(file.size());
        file += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = file.size();
    file += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
        std::string number = std::to_string(offset);
        // Offsets are zero-padded to ten digits, keeping each xref entry at the 20 bytes the
        // format needs.
        file += std::string(10 - number.size(), '0') + number + " 00000 n \n";
    }
    file += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
            std::to_string(xref) + "\n%%EOF\n";
    writeFile(path, file);
}

// F0 is the square, each later form draws the one below it ten times, and the page draws the top
// one ten times. The square is therefore painted 10^levels times, 100 million for levels 8. With
// levels 1 the page draws F0 ten times.
PDFRawPage nestedFormsPage(int levels) {
    auto drawTenTimes = [](int form) {
        std::string content;
        for (int i = 0; i < 10; ++i) content += "/F" + std::to_string(form) + " Do ";
        return content;
    };
    PDFRawPage page;
    page.forms.push_back("0 0 1 rg 10 10 100 100 re f");
    for (int level = 1; level < levels; ++level) page.forms.push_back(drawTenTimes(level - 1));
    page.content = drawTenTimes(levels - 1);
    return page;
}

std::array<int, 3> RenderedPage::pixel(int x, int y) const {
    // Samples are row-major, three bytes per pixel; x and y must lie inside the page.
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
    return {rgb[at], rgb[at + 1], rgb[at + 2]};
}

RenderedPage renderPDFPage(const std::filesystem::path& pdf, int page, double dpi) {
    TemporaryFolder folder;
    const auto prefix = folder / "page";
    const auto number = std::to_string(page);
    // -cropbox draws the crop box, -f and -l name the same page, and -singlefile writes prefix.ppm
    // without a page number in the name.
    auto result = runProcess({"pdftoppm", "-cropbox", "-r", std::to_string(dpi), "-f", number, "-l", number, "-singlefile",
                              pdf.string(), prefix.string()});
    // A failed run gives an empty page of width 0, which meanDifference scores 255.
    if (result.status != 0) return {};
    // Binary PPM: "P6 <width> <height> 255" and one whitespace byte, then the samples.
    std::istringstream in(readFile(prefix.string() + ".ppm"));
    std::string magic;
    int maxValue = 0;
    RenderedPage rendered;
    in >> magic >> rendered.width >> rendered.height >> maxValue;
    in.get();
    // Only 8-bit binary PPM is read; any other header gives an empty page.
    if (magic != "P6" || maxValue != 255) return {};
    rendered.rgb.resize(static_cast<std::size_t>(rendered.width) * static_cast<std::size_t>(rendered.height) * 3);
    in.read(reinterpret_cast<char*>(rendered.rgb.data()), static_cast<std::streamsize>(rendered.rgb.size()));
    return rendered;
}

double meanDifference(const RenderedPage& a, const RenderedPage& b, int block) {
    // Sizes that differ, an empty first picture or a block under 1 score the maximum.
    if (a.width != b.width || a.height != b.height || a.rgb.empty() || block < 1) return 255;
    double total = 0;
    std::size_t count = 0;
    for (int top = 0; top < a.height; top += block) {
        for (int left = 0; left < a.width; left += block) {
            std::array<double, 3> sumA{}, sumB{};
            for (int y = top; y < std::min(top + block, a.height); ++y) {
                for (int x = left; x < std::min(left + block, a.width); ++x) {
                    auto pa = a.pixel(x, y), pb = b.pixel(x, y);
                    for (int c = 0; c < 3; ++c) {
                        sumA[c] += pa[c];
                        sumB[c] += pb[c];
                    }
                }
            }
            // Edge blocks can be smaller; each block and channel adds its difference of means, and
            // every block weighs the same whatever its size. With block 2 on a 5 x 5 picture there
            // are 9 blocks, the last row and column 1 pixel thick.
            const double pixels = (std::min(top + block, a.height) - top) * (std::min(left + block, a.width) - left);
            for (int c = 0; c < 3; ++c) total += std::abs(sumA[c] - sumB[c]) / pixels;
            count += 3;
        }
    }
    return total / static_cast<double>(count);
}

std::vector<std::filesystem::path> outputsLeftFor(const std::filesystem::path& source) {
    std::vector<std::filesystem::path> found;
    // rfind from position 0 tests for a prefix, so /x/report.pdf matches every entry named
    // report_vesk...; the error code makes an unreadable temporary directory give an empty list
    // instead of throwing.
    const std::string prefix = source.stem().string() + "_vesk";
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path(), ignored))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
    return found;
}

} // namespace TamsioTest
