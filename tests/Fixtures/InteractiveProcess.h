#pragma once

#include "Fixtures/BoundedProcess.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace TamsioTest {

// A child process whose standard input stays open: write a line, then read its answer. Reading
// with a deadline shows whether the child flushed each answer as it was made.
class InteractiveProcess {
public:
    explicit InteractiveProcess(const std::vector<std::string>& argv, const ProcessBounds& bounds = {});
    ~InteractiveProcess();
    InteractiveProcess(const InteractiveProcess&) = delete;
    InteractiveProcess& operator=(const InteractiveProcess&) = delete;

    void write(const std::string& text);
    // The next line from standard output without its newline, or nothing by the deadline.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Closes standard input and returns the exit status (or -1).
    int finish();

private:
    int pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string buffered_;
};

} // namespace TamsioTest
