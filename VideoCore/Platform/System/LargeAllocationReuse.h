#pragma once

namespace VideoCore {

// Keeps large memory blocks for reuse while a pass allocates and frees them at a high rate.
//
// Blocks above glibc's mmap threshold are mapped fresh and unmapped again on free, so every byte
// is faulted in anew: poppler decodes every picture of a PDF page into a new buffer of its full
// size (a 300 dpi scan is about 34 MB), and the demuxer gives every compressed video sample a
// buffer of its own (150 KB and more in a high-rate recording). On a virtual machine the faults
// alone made a scan three to four times slower and a stream copy ten times slower. While at least
// one scope is alive, such blocks come from the heap and stay there for the next one; when the
// last scope ends, the usual limits come back and the heap is trimmed.
class LargeAllocationReuse {
public:
    LargeAllocationReuse();
    ~LargeAllocationReuse();
    LargeAllocationReuse(const LargeAllocationReuse&) = delete;
    LargeAllocationReuse& operator=(const LargeAllocationReuse&) = delete;
};

} // namespace VideoCore
