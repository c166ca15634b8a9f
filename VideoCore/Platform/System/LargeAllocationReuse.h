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

// Lets the threads of the process share at most `count` heap arenas. glibc gives each new thread
// an arena of its own, up to eight per core, and keeps up to 64 MB free at the top of each one
// (its trim threshold grows with the largest blocks freed), which no trim gives back: a few
// rounds of large photos through worker threads left several hundred MB resident in them. Call
// it at start, before the workers begin.
void limitHeapArenas(int count);

// Hands the free pages of every heap arena back to the system. Pictures decoded on worker threads
// are freed into those threads' arenas, where glibc keeps them resident for reuse: after a large
// batch of work is let go, this gives that memory back. It locks each arena while it walks it.
void releaseFreeMemory();

} // namespace VideoCore
