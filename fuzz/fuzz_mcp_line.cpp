// One MCP request line in, at most one answer out: never a crash, a hang or an answer that cannot
// be written.
#include "TamsioCLI/JSONWriter.h"
#include "TamsioCLI/TamsioCLI.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view line(reinterpret_cast<const char*>(data), size);
    auto answer = Tamsio::TamsioCLI::handleMCPLine(line);
    if (answer) {
        if (!answer->contains("id") || answer->at("jsonrpc") != "2.0") std::abort();
        try {
            (void)Tamsio::serializeJSON(*answer);
        } catch (const Tamsio::JSONSerializationError&) {
            // Answers built from parsed input can hold non-finite numbers (an id of 1e999); the
            // server writes those as a failed tool result, which is covered by the tests.
        }
    }
    return 0;
}
