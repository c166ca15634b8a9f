#pragma once

#include "VideoCore/Platform/PDF/PDFBitmap.h"

#include <chrono>
#include <optional>
#include <shared_mutex>

namespace VideoCore {

class PDFDocument;

// Draws the pages of one open document in a child process, each within a time limit.
//
// poppler-glib's renderer cannot be stopped once it has started on a page, and a page of a few
// kilobytes can keep it busy for hours (forms drawing forms drawing forms, ten times at each of
// nine levels, or millions of strokes). The child, forked with the document already open, draws
// each page into memory it shares with us; a page that is not done in time, or a child that
// crashes, fails the page, and the child is killed. The child keeps poppler's font and image
// caches from page to page, as drawing in this process would.
//
// The child runs only poppler, cairo and the C library, in a copy of this process as it was at
// the fork. A library lock that another thread of this process held at that instant stays held
// in the copy; should the child need it, the page runs out of time instead of hanging the job.
// Our own drawing in this process (a PDF's thumbnail while its job starts) is kept from that:
// it holds InProcessPDFDrawing, and the child is forked once no such drawing is under way.
class PDFRenderProcess {
public:
    enum class Outcome { drawn, failed, outOfTime };

    // Starts the child for `document`, with room for bitmaps of up to `maxSide` pixels a side.
    // Throws PlatformError when the memory or the child cannot be had.
    PDFRenderProcess(const PDFDocument& document, int maxSide);
    ~PDFRenderProcess();
    PDFRenderProcess(const PDFRenderProcess&) = delete;
    PDFRenderProcess& operator=(const PDFRenderProcess&) = delete;

    // Draws page `index` (from 0) as PDFPage::render does, into a bitmap of `width` x `height`,
    // waiting at most `timeLimit`. After a page that ran out of time or crashed the child, the
    // child is gone and every later page fails.
    Outcome render(int index, int width, int height, std::chrono::milliseconds timeLimit);

    // The bitmap of the page drawn last; valid until the next render.
    const PDFBitmap& bitmap() const { return *bitmap_; }

private:
    void stop() noexcept;

    unsigned char* pixels_ = nullptr;
    std::size_t pixelBytes_ = 0;
    int pid_ = -1;
    int channel_ = -1;
    std::optional<PDFBitmap> bitmap_;
};

// Held while this process draws PDF pages itself, with poppler and cairo taking their locks: a
// render process is not forked meanwhile (unless a drawing outlasts `forkWaitLimit`, as a page
// that never ends would).
class InProcessPDFDrawing {
public:
    static constexpr std::chrono::seconds forkWaitLimit{10};
    InProcessPDFDrawing();

private:
    std::shared_lock<std::shared_timed_mutex> held_;
};

} // namespace VideoCore
