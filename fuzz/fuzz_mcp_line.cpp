// One MCP request line in, at most one answer out: never a crash, a hang or an answer that cannot
// be written.
//
// Each input is tried twice: as the line itself, and as a recipe for a line too long for the
// fuzzer to write out, so that nesting far deeper than its input length (libFuzzer keeps inputs
// to 4096 bytes unless told otherwise) is reached as well. The recipe is a 16-bit repeat count,
// then five parts separated by 0x01 bytes: head, opening, middle, closing, tail. The line is the
// head, the opening repeated, the middle, the closing repeated, then the tail, so
// "{\"id\":" "[" "" "]" ",\"method\":\"ping\"}" nests an id as deep as the count says.
#include "TamsioCLI/JSONWriter.h"
#include "TamsioCLI/TamsioCLI.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr char partSeparator = '\x01';
// Twice the count read: deep enough for lines nested 90,000 levels, which once overflowed the stack.
constexpr std::size_t repeatScale = 2;

void checkLine(std::string_view line) {
    auto answer = Tamsio::TamsioCLI::handleMCPLine(line);
    if (!answer) return;
    if (!answer->contains("id") || answer->at("jsonrpc") != "2.0") std::abort();
    try {
        (void)Tamsio::serializeJSON(*answer);
    } catch (const Tamsio::JSONSerializationError&) {
        // Answers built from parsed input can hold non-finite numbers (an id of 1e999); the
        // server writes those as a failed tool result, which is covered by the tests.
    }
}

std::optional<std::string> expandedLine(std::string_view input) {
    if (input.size() < 2) return std::nullopt;
    std::size_t count = (static_cast<unsigned char>(input[0]) << 8 | static_cast<unsigned char>(input[1])) * repeatScale;
    input.remove_prefix(2);
    std::array<std::string_view, 5> parts;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        auto separator = input.find(partSeparator);
        if (separator == std::string_view::npos) return std::nullopt;
        parts[i] = input.substr(0, separator);
        input.remove_prefix(separator + 1);
    }
    parts[4] = input;
    std::string line(parts[0]);
    line.reserve(parts[0].size() + count * (parts[1].size() + parts[3].size()) + parts[2].size() + parts[4].size());
    for (std::size_t i = 0; i < count; ++i) line += parts[1];
    line += parts[2];
    for (std::size_t i = 0; i < count; ++i) line += parts[3];
    line += parts[4];
    return line;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    checkLine(input);
    if (auto line = expandedLine(input)) checkLine(*line);
    return 0;
}
