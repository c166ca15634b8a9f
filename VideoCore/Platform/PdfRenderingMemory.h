#pragma once

namespace VideoCore {

// Keeps large memory blocks for reuse while PDF pages are drawn.
//
// Poppler decodes every picture of a page into a new buffer of its full size (a 300 dpi scan is
// about 34 MB), above the largest size glibc serves from its heap, so by default each page maps
// fresh memory and faults every page of it in again: on a virtual machine that alone made a scan
// three to four times slower. While at least one scope is alive, such blocks come from the heap
// and stay there for the next page; when the last one ends, the usual limits come back and the
// heap is trimmed.
class PdfRenderingMemory {
public:
    PdfRenderingMemory();
    ~PdfRenderingMemory();
    PdfRenderingMemory(const PdfRenderingMemory&) = delete;
    PdfRenderingMemory& operator=(const PdfRenderingMemory&) = delete;
};

} // namespace VideoCore
