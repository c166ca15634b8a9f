#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace TamsioTest {

struct ProcessResult {
    int status = -1; // exit status, or -1 when the process did not exit normally
    int signal = 0;  // the signal that ended it, if one did
    bool timedOut = false; // the watchdog killed it
    std::string out;
    std::string err;
};

// A watchdog for a child: past the deadline it is killed (and the result says so), so that a
// hang fails the test instead of stalling the suite. `onTick`, when set, is called with the
// child's process id every few milliseconds while it runs (to act on it mid-work).
struct ProcessWatch {
    std::chrono::milliseconds deadline{std::chrono::minutes(2)};
    std::function<void(int pid)> onTick;
};

// Runs a program (looked up in PATH) with the arguments as given, no shell in between, feeding
// `input` on its standard input, and collects both output streams.
ProcessResult runProcess(const std::vector<std::string>& argv, const std::string& input = {},
                         const std::vector<std::string>& extraEnvironment = {}, const ProcessWatch* watch = nullptr);

// Runs a tool and fails the current test when it does not exit with status 0.
ProcessResult runTool(const std::vector<std::string>& argv);

// The tamsio-cli built next to the tests.
ProcessResult runCLI(const std::vector<std::string>& arguments, const std::string& input = {},
                     const std::vector<std::string>& extraEnvironment = {}, const ProcessWatch* watch = nullptr);

} // namespace TamsioTest
