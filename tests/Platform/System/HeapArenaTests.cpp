// Memory a worker thread frees goes back to the system: with the arenas limited to one, as the app
// does, no freed block stays resident at the top of a worker's own arena, where no trim reaches.
#include "VideoCore/Platform/System/LargeAllocationReuse.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

namespace {

constexpr std::size_t megabyte = 1024 * 1024;

std::size_t residentBytes() {
    std::size_t pages = 0;
    std::size_t resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// A block written through, which the compiler may not leave out with its free.
void* touched(std::size_t bytes) {
    void* block = std::malloc(bytes);
    if (block) std::memset(block, 1, bytes);
    asm volatile("" : : "r"(block) : "memory");
    return block;
}

// What a worker decoding photos does: a large picture mapped and let go (glibc then raises its
// thresholds to its size), then pictures a little smaller, which glibc takes from the thread's
// arena.
void decodeLikeAWorker() {
    std::free(touched(30 * megabyte));
    void* first = touched(12 * megabyte);
    void* second = touched(12 * megabyte);
    std::free(second);
    std::free(first);
}

TEST(HeapArenas, WhatAWorkerFreedIsGivenBackOnceReleased) {
    // AddressSanitizer keeps freed memory in a quarantine of its own.
    if (::dlsym(RTLD_DEFAULT, "__asan_init")) GTEST_SKIP() << "the heap here is AddressSanitizer's";
    // In a child of its own: the heap's settings are the whole process's.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        VideoCore::limitHeapArenas(1);
        const std::size_t before = residentBytes();
        std::thread(decodeLikeAWorker).join();
        VideoCore::releaseFreeMemory();
        const std::size_t kept = residentBytes() > before ? residentBytes() - before : 0;
        ::_exit(kept / megabyte);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_LT(WEXITSTATUS(status), 6) << "MB still resident after the worker freed 24 MB and the heap was released";
}

} // namespace
