// Compares the PDF compressor with Ghostscript's pdfwrite at its /ebook setting on the same
// documents, side by side in one run: output bytes, wall time, and the SSIM of pages rendered from
// each output against pages rendered from the source (pdftoppm, 100 dpi).
//
// Scanned and photo-heavy documents, where re-rendering should win, are reported apart from
// text-heavy ones, where keeping vectors wins and the reject rule refuses a larger output.
//
// Usage: pdf_vs_ghostscript [work folder]   (default: a new folder in the temporary directory; the
// documents of an earlier run in that folder are reused)

#include "VideoCore/PDF/PDFCompressor.h"

#include <cairo/cairo-pdf.h>

#include "BenchProcess.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using TamsioBench::run;
using Clock = std::chrono::steady_clock;


// Deleters that let unique_ptr release cairo surfaces and contexts with cairo's own destroy
// functions.
struct SurfaceDestroy {
    void operator()(cairo_surface_t* s) const noexcept { cairo_surface_destroy(s); }
};
struct ContextDestroy {
    void operator()(cairo_t* c) const noexcept { cairo_destroy(c); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDestroy>;
using Context = std::unique_ptr<cairo_t, ContextDestroy>;

// drawText cycles through these four sentences to build its text pool.
const char* const sentences[] = {
    "The committee reviewed the quarterly figures and found the results broadly in line with the forecast. ",
    "Shipping volumes rose in the northern region while costs fell for the third month in a row. ",
    "Further measures are proposed to reduce delays at the two main warehouses before the winter season. ",
    "All figures are provisional and may change once the audit of the accounts has been completed. "};

// Lines of body text from (left, top) in a box `width` wide, `lines` lines of `size` points.
void drawText(cairo_t* cr, double left, double top, double width, int lines, double size, int seed) {
    // A pool of 12 sentences starts at sentence seed % 4, so the page number shifts the text.
    // Lines are filled greedily word by word and spaced 1.45 × size apart.
    cairo_select_font_face(cr, "serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    std::string pool;
    for (int i = 0; i < 12; ++i) pool += sentences[(i + seed) % 4];
    std::size_t at = 0;
    for (int line = 0; line < lines; ++line) {
        std::string text;
        cairo_text_extents_t extents;
        for (;;) {
            // Each piece runs from at to the next space, so later words carry their leading space.
            // For example, from at = 0 the first piece is "The" (ending at 3), then " committee".
            // At the pool's end, next becomes pool.size() and at wraps to 0.
            std::size_t next = pool.find(' ', at % pool.size() + 1);
            if (next == std::string::npos) next = pool.size();
            std::string candidate = text + pool.substr(at % pool.size(), next - at % pool.size());
            cairo_text_extents(cr, candidate.c_str(), &extents);
            // A line breaks only when it already holds text, so a word wider than the box is still
            // placed rather than looping forever.
            if (extents.x_advance > width && !text.empty()) break;
            text = candidate;
            at = next % pool.size();
        }
        cairo_move_to(cr, left, top + line * size * 1.45);
        cairo_show_text(cr, text.c_str());
    }
}

// A photo-like picture: smooth colour fields, edges and grain.
Surface photo(int width, int height, unsigned seed) {
    // In RGB24 each pixel is a 32-bit word with red in bits 16–23, green in 8–15 and blue in 0–7.
    // Rows are reached through the stride, which can exceed width × 4.
    Surface s(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
    auto* data = cairo_image_surface_get_data(s.get());
    int stride = cairo_image_surface_get_stride(s.get());
    unsigned state = seed * 2654435761u + 7;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            double u = x / double(width), v = y / double(height);
            // state >> 27 lies in 0..31, so the grain ranges from −16 to 15 on every channel.
            int grain = int(state >> 27) - 16;
            // A smooth sinusoid plus a step of +0.6 below a wavy horizon near v = 0.6 (−0.2 above
            // it) gives the picture a sharp edge.
            double hill = std::sin(9 * u + seed) * std::cos(7 * v) + (v > 0.6 + 0.1 * std::sin(20 * u) ? 0.6 : -0.2);
            // Maps w in [−1, 1] to 128 ± 110, adds the grain and clamps to 0..255. For example, w
            // = 1 with grain 15 gives 253.
            auto ch = [&](double w) { return std::uint32_t(std::clamp(int(128 + 110 * w) + grain, 0, 255)); };
            row[x] = ch(std::sin(3 * u + hill)) << 16 | ch(std::cos(4 * v - hill)) << 8 | ch(std::sin(5 * (u - v)));
        }
    }
    // Required after writing into the pixel data directly, so cairo does not use stale contents.
    cairo_surface_mark_dirty(s.get());
    return s;
}

// Encodes a bitmap as a JPEG file with vips; returns its bytes.
std::string jpegOf(cairo_surface_t* image, const fs::path& folder, const std::string& name, int quality) {
    // The PNG is converted to JPEG by vips at the given quality, read back, and both files are
    // deleted. The same names are reused on every call.
    fs::path png = folder / (name + ".png"), jpg = folder / (name + ".jpg");
    cairo_surface_write_to_png(image, png.c_str());
    run({"vips", "copy", png.string(), jpg.string() + "[Q=" + std::to_string(quality) + "]"});
    std::ifstream in(jpg, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(png);
    fs::remove(jpg);
    return bytes;
}

// Places `image` as a JPEG (embedded as it is, like a scanner's or camera's file) at (x, y, w, h).
void placeJPEG(cairo_t* cr, cairo_surface_t* image, std::string* bytes, double x, double y, double w, double h) {
    // The attached JPEG bytes are embedded by the PDF surface instead of re-encoded pixels. No
    // destroy callback is given, so the caller's string must stay alive until the PDF is finished.
    cairo_surface_set_mime_data(image, CAIRO_MIME_TYPE_JPEG, reinterpret_cast<const unsigned char*>(bytes->data()),
                                bytes->size(), nullptr, nullptr);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    // Maps the image's pixels onto w × h points. For example, 2550 px onto 612 pt is a factor of
    // 0.24, which is 300 dpi on a letter page.
    cairo_scale(cr, w / cairo_image_surface_get_width(image), h / cairo_image_surface_get_height(image));
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
}

// Every page a 300 dpi scan of a typed page: off-white paper with grain, slightly grey ink.
void makeScanned(const fs::path& path, const fs::path& folder, int pages) {
    // 612 x 792 points is US Letter. keep holds every page's JPEG bytes until the PDF is finished,
    // and its reservation means push_back never reallocates while earlier pages' buffers are
    // attached.
    Surface pdf(cairo_pdf_surface_create(path.c_str(), 612, 792));
    Context cr(cairo_create(pdf.get()));
    std::vector<std::string> keep;
    keep.reserve(static_cast<std::size_t>(pages));
    for (int p = 0; p < pages; ++p) {
        Surface scan(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 2550, 3300));
        {
            Context sc(cairo_create(scan.get()));
            cairo_set_source_rgb(sc.get(), 0.96, 0.95, 0.92);
            cairo_paint(sc.get());
            // Drawing in points lands at 300 dpi on the 2550 x 3300 bitmap (8.5 x 11 in). The
            // rotation of −0.004, 0 or +0.004 rad by p % 3 imitates scanner skew.
            cairo_scale(sc.get(), 300.0 / 72, 300.0 / 72);
            cairo_rotate(sc.get(), 0.004 * (p % 3 - 1));
            cairo_set_source_rgb(sc.get(), 0.15, 0.15, 0.17);
            drawText(sc.get(), 72, 90, 468, 44, 11, p);
        }
        // Pending drawing is flushed before the raw pixels are edited; mark_dirty follows the
        // edit.
        cairo_surface_flush(scan.get());
        auto* data = cairo_image_surface_get_data(scan.get());
        unsigned state = 99u + static_cast<unsigned>(p);
        for (int i = 0; i < 2550 * 3300; ++i) {
            state = state * 1664525u + 1013904223u;
            auto& px = reinterpret_cast<std::uint32_t*>(data)[i];
            // state >> 29 lies in 0..7, so each pixel's channels shift by −4 to 3 before clamping.
            int g = int(state >> 29) - 4;
            auto adj = [&](int shift) { return std::uint32_t(std::clamp(int((px >> shift) & 0xFF) + g, 0, 255)) << shift; };
            px = adj(16) | adj(8) | adj(0);
        }
        cairo_surface_mark_dirty(scan.get());
        keep.push_back(jpegOf(scan.get(), folder, "scan", 85));
        placeJPEG(cr.get(), scan.get(), &keep.back(), 0, 0, 612, 792);
        cairo_show_page(cr.get());
    }
    // The context is released before finish writes out the PDF. keep, holding the embedded bytes,
    // is destroyed only after that, at the end of the function.
    cr.reset();
    cairo_surface_finish(pdf.get());
}

// A brochure: two camera photos (2400 x 1600, JPEG) per page and a caption.
void makePhotoHeavy(const fs::path& path, const fs::path& folder, int pages) {
    // 595 x 842 points is A4. Two 515 x 343 photos sit at y 60 and 420, and a two-line caption at
    // y 790.
    Surface pdf(cairo_pdf_surface_create(path.c_str(), 595, 842));
    Context cr(cairo_create(pdf.get()));
    std::vector<std::string> keep;
    keep.reserve(static_cast<std::size_t>(pages) * 2);
    for (int p = 0; p < pages; ++p) {
        for (int i = 0; i < 2; ++i) {
            Surface picture = photo(2400, 1600, static_cast<unsigned>(p * 2 + i));
            keep.push_back(jpegOf(picture.get(), folder, "photo", 92));
            placeJPEG(cr.get(), picture.get(), &keep.back(), 40, 60 + i * 360, 515, 343);
        }
        cairo_set_source_rgb(cr.get(), 0, 0, 0);
        drawText(cr.get(), 40, 790, 515, 2, 10, p);
        cairo_show_page(cr.get());
    }
    cr.reset();
    cairo_surface_finish(pdf.get());
}

// A report of vector text only.
void makeTextHeavy(const fs::path& path, int pages) {
    Surface pdf(cairo_pdf_surface_create(path.c_str(), 612, 792));
    Context cr(cairo_create(pdf.get()));
    for (int p = 0; p < pages; ++p) {
        cairo_set_source_rgb(cr.get(), 0, 0, 0);
        drawText(cr.get(), 72, 90, 468, 46, 10.5, p);
        cairo_show_page(cr.get());
    }
    cr.reset();
    cairo_surface_finish(pdf.get());
}

// Mean SSIM over every page of `candidate` against `source`, both drawn at 100 dpi.
double meanSSIM(const fs::path& source, const fs::path& candidate, const fs::path& folder) {
    // Renders both PDFs at 100 dpi into separate folders and pairs pages by file name from the
    // source's listing. Pages whose ffmpeg log has no "All:" are skipped. The result is 0 when no
    // page is counted. Both folders are removed so the next call starts empty.
    fs::path a = folder / "ssim-a", b = folder / "ssim-b";
    fs::create_directories(a);
    fs::create_directories(b);
    run({"pdftoppm", "-r", "100", "-png", source.string(), (a / "p").string()});
    run({"pdftoppm", "-r", "100", "-png", candidate.string(), (b / "p").string()});
    std::vector<fs::path> pages;
    for (const auto& entry : fs::directory_iterator(a)) pages.push_back(entry.path().filename());
    std::sort(pages.begin(), pages.end());
    double total = 0;
    int counted = 0;
    for (const auto& page : pages) {
        std::string log;
        run({"ffmpeg", "-nostdin", "-hide_banner", "-i", (a / page).string(), "-i", (b / page).string(), "-lavfi",
             "ssim", "-f", "null", "-"},
            &log);
        // std::stod reads the leading number of text such as "0.9873 (19.0)".
        auto at = log.find("All:");
        if (at == std::string::npos) continue;
        total += std::stod(log.substr(at + 4));
        ++counted;
    }
    fs::remove_all(a);
    fs::remove_all(b);
    return counted ? total / counted : 0;
}

// One document's figures for both tools; o/g ratios are computed from these when printing.
struct Row {
    std::string kind;
    std::string name;
    int pages;
    std::int64_t sourceBytes;
    std::int64_t oursBytes;
    double oursSeconds;
    double oursSSIM;
    std::int64_t gsBytes;
    double gsSeconds;
    double gsSSIM;
};

Row measure(const std::string& kind, const std::string& name, const fs::path& source, const fs::path& folder) {
    // pages is filled later from the compressor's result; the other zeros are filled as each tool
    // is measured.
    Row row{kind, name, 0, static_cast<std::int64_t>(fs::file_size(source)), 0, 0, 0, 0, 0, 0};

    fs::path ours = folder / (name + "-ours.pdf");
    auto start = Clock::now();
    // The third argument false runs without the reject rule, so the output is kept even when it is
    // larger; main repeats the text document with true. The output is renamed into the work folder
    // for rendering.
    auto result = VideoCore::PDFCompressor().compress(
        source, VideoCore::PDFCompressionRequest(VideoCore::PDFCompressionPreset::balanced, std::nullopt, false));
    row.oursSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    fs::rename(result.outputURL, ours);
    row.oursBytes = result.compressedSizeBytes;
    row.pages = result.pageCount;

    fs::path gs = folder / (name + "-gs.pdf");
    start = Clock::now();
    // Ghostscript is timed as a whole process, including its start-up, while ours is timed
    // in-process.
    run({"gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite", "-dPDFSETTINGS=/ebook",
         "-sOutputFile=" + gs.string(), source.string()});
    row.gsSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    row.gsBytes = static_cast<std::int64_t>(fs::file_size(gs));

    // SSIM is measured after both timings, so rendering never counts toward either time.
    row.oursSSIM = meanSSIM(source, ours, folder);
    row.gsSSIM = meanSSIM(source, gs, folder);
    return row;
}

} // namespace

int main(int argc, char** argv) {
    // The default folder name includes the process id, so separate runs do not share documents
    // unless a folder is given.
    fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / ("pdf-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);

    // Each pair is a reporting kind and a document name; the file is the name plus ".pdf".
    std::vector<std::pair<std::string, std::string>> documents{
        {"scanned", "scanned-letter-12p"}, {"image-heavy", "photo-brochure-8p"}, {"text-heavy", "text-report-30p"}};
    // Documents already in the folder are reused.
    if (!fs::exists(folder / "scanned-letter-12p.pdf")) makeScanned(folder / "scanned-letter-12p.pdf", folder, 12);
    if (!fs::exists(folder / "photo-brochure-8p.pdf")) makePhotoHeavy(folder / "photo-brochure-8p.pdf", folder, 8);
    if (!fs::exists(folder / "text-report-30p.pdf")) makeTextHeavy(folder / "text-report-30p.pdf", 30);

    std::vector<Row> rows;
    for (const auto& [kind, name] : documents) rows.push_back(measure(kind, name, folder / (name + ".pdf"), folder));

    // The last two columns are ours over Ghostscript's. For example, 0.80 in bytes means our
    // output is 20% smaller.
    std::printf("PDF compressor (balanced: 150 dpi, quality 0.64) vs gs pdfwrite /ebook; SSIM of 100 dpi renders "
                "against the source's\n");
    std::printf("%-12s %-20s %5s %11s | %11s %8s %7s | %11s %8s %7s | %10s %10s\n", "kind", "document", "pages",
                "source B", "ours B", "ours s", "SSIM", "gs B", "gs s", "SSIM", "bytes o/g", "time o/g");
    for (const auto& r : rows)
        std::printf("%-12s %-20s %5d %11lld | %11lld %8.2f %7.4f | %11lld %8.2f %7.4f | %10.2f %10.2f\n", r.kind.c_str(),
                    r.name.c_str(), r.pages, static_cast<long long>(r.sourceBytes), static_cast<long long>(r.oursBytes),
                    r.oursSeconds, r.oursSSIM, static_cast<long long>(r.gsBytes), r.gsSeconds, r.gsSSIM,
                    double(r.oursBytes) / double(r.gsBytes), r.oursSeconds / r.gsSeconds);
    // With the reject rule, as the shrink command asks, a text document is refused, not enlarged.
    for (const auto& [kind, name] : documents) {
        // Only the text-heavy document is rerun with the reject rule. A refusal arrives as
        // PDFCompressionError and is printed; a kept output is deleted.
        if (kind != "text-heavy") continue;
        try {
            auto result = VideoCore::PDFCompressor().compress(
                folder / (name + ".pdf"),
                VideoCore::PDFCompressionRequest(VideoCore::PDFCompressionPreset::balanced, std::nullopt, true));
            std::printf("%s with the reject rule: kept, %lld bytes\n", name.c_str(),
                        static_cast<long long>(result.compressedSizeBytes));
            fs::remove(result.outputURL);
        } catch (const VideoCore::PDFCompressionError& error) {
            std::printf("%s with the reject rule: %s\n", name.c_str(), error.what());
        }
    }
    std::printf("(files kept in %s)\n", folder.c_str());
    return 0;
}
