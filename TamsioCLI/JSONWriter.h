#pragma once

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

namespace Tamsio {

// Raised when a value has no JSON text: a non-finite number or a string that is not UTF-8.
class JSONSerializationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Length of the UTF-8 sequence starting at byte `i` of `text`, or 0 when it is not a well-formed one.
std::size_t utf8SequenceLength(const std::string& text, std::size_t i);

// The one JSON form of every result and MCP message: keys sorted bytewise at every level, no
// spaces or line breaks, "/" written as "\/", integers bare, doubles in their shortest
// round-trip form ("5" for 5.0). Throws JSONSerializationError rather than writing a lossy text.
std::string serializeJSON(const nlohmann::json& value);

} // namespace Tamsio
