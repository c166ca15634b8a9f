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

// Keeps the heap arenas of a process with many busy threads from holding on to freed memory.
// glibc gives each thread an arena of its own, up to eight per core, and raises its thresholds with
// the largest blocks freed, until each arena keeps up to 64 MB free at its top, which no trim gives
// back: a few rounds of large photos through worker threads left several hundred MB resident.
// This fixes the thresholds where glibc's own would end for blocks (32 MB and more are mapped,
// smaller ones come from the heap) but keeps each arena's free top at glibc's starting value.
// Every thread keeps an arena of its own, so no thread waits for another's heap lock. Call it at
// start, before the workers begin; a `LargeAllocationReuse` scope returns to these values.
void keepHeapArenasTrimmed();

// Hands the free pages of every heap arena back to the system. Pictures decoded on worker threads
// are freed into those threads' arenas, where glibc keeps them resident for reuse: after a large
// batch of work is let go, this gives that memory back. It locks each arena while it walks it.
void releaseFreeMemory();

} // namespace VideoCore
