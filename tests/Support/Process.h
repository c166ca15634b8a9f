#pragma once

#include <string>
#include <vector>

namespace TamsioTest {

struct ProcessResult {
    int status = -1; // exit status, or -1 when the process did not exit normally
    std::string out;
    std::string err;
};

// Runs a program (looked up in PATH) with the arguments as given, no shell in between, feeding
// `input` on its standard input, and collects both output streams.
ProcessResult runProcess(const std::vector<std::string>& argv, const std::string& input = {},
                         const std::vector<std::string>& extraEnvironment = {});

// Runs a tool and fails the current test when it does not exit with status 0.
ProcessResult runTool(const std::vector<std::string>& argv);

// The tamsio-cli built next to the tests.
ProcessResult runCLI(const std::vector<std::string>& arguments, const std::string& input = {},
                     const std::vector<std::string>& extraEnvironment = {});

} // namespace TamsioTest
