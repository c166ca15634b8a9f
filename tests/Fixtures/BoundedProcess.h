#pragma once

#include "Fixtures/Process.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace TamsioTest {

// Limits a test enforces on a child process, so that a case that would take all the memory or
// run for ever fails the test instead of the machine.
struct ProcessBounds {
    // The child's address space (RLIMIT_AS), set before it runs a single instruction of its own.
    // Under AddressSanitizer, which reserves terabytes of address space for itself, the bound is
    // the child's resident memory instead, checked by the sanitizer. 0: no bound.
    std::uint64_t memoryBytes = 0;
    // The child is killed when it is still running after this long. 0: no deadline.
    std::chrono::milliseconds deadline{0};
};

struct BoundedProcessResult : ProcessResult {
    bool killedAtDeadline = false;
    int signal = 0; // the signal that ended the child, or 0
};

// Starts `argv` (a path, not looked up) with its standard streams on the given descriptors (-1:
// left as the parent's) under `bounds`, returning its process id; throws when it cannot start.
int spawnBounded(const std::vector<std::string>& argv, const ProcessBounds& bounds, int input, int output,
                 int error, const std::vector<std::string>& extraEnvironment = {});

// The tamsio-cli built next to the tests, run with no input under `bounds`.
BoundedProcessResult runBoundedCLI(const std::vector<std::string>& arguments, const ProcessBounds& bounds,
                                   const std::vector<std::string>& extraEnvironment = {});

} // namespace TamsioTest
