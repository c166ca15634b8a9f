// The MCP server: line-based JSON-RPC 2.0 over standard input and output.
#include "TamsioCLI/JSONWriter.h"
#include "TamsioCLI/TamsioCLI.h"

#include "VideoCore/Platform/System/StandardStreams.h"
#include "VideoCore/Platform/System/SystemCall.h"

#include <array>
#include <cstring>
#include <unistd.h>

namespace Tamsio {

namespace {

using json = nlohmann::json;

constexpr int methodNotFoundCode = -32601;

// A line nested deeper than this is refused as unparseable. A tool call needs a handful of levels;
// the copies of the parsed tree and the writer recurse once per level, so an unbounded depth
// would let one line overflow the stack.
constexpr int maxNestingDepth = 128;
// A longer line is skipped as it arrives, never held: far above any real call (a path is at most
// 4 KB), it keeps one line from taking the memory of a whole file.
constexpr std::size_t maxLineBytes = std::size_t(16) << 20;

// Unicode white space and line breaks, as UTF-8, besides the ASCII ones.
constexpr std::array<std::string_view, 19> unicodeSpaces{
    "\u0085", "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006",
    "\u2007", "\u2008", "\u2009", "\u200A", "\u2028", "\u2029", "\u202F", "\u205F", "\u3000"};

bool isASCIISpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::size_t leadingSpaceLength(std::string_view text) {
    if (text.empty()) return 0;
    if (isASCIISpace(text.front())) return 1;
    for (auto space : unicodeSpaces)
        if (text.starts_with(space)) return space.size();
    return 0;
}

std::size_t trailingSpaceLength(std::string_view text) {
    if (text.empty()) return 0;
    if (isASCIISpace(text.back())) return 1;
    for (auto space : unicodeSpaces)
        if (text.ends_with(space)) return space.size();
    return 0;
}

std::string_view trimmed(std::string_view text) {
    while (std::size_t n = leadingSpaceLength(text)) text.remove_prefix(n);
    while (std::size_t n = trailingSpaceLength(text)) text.remove_suffix(n);
    return text;
}

struct NestedTooDeeply {};

// The line's JSON, or a discarded value when it is not JSON or nests deeper than allowed. The
// depth is checked as each array or object opens, so a deep line is dropped before it is built.
json parseLine(std::string_view text) {
    auto limitDepth = [](int depth, json::parse_event_t event, const json&) {
        bool opens = event == json::parse_event_t::object_start || event == json::parse_event_t::array_start;
        if (opens && depth >= maxNestingDepth) throw NestedTooDeeply{};
        return true;
    };
    try {
        return json::parse(text.begin(), text.end(), limitDepth, /*allow_exceptions=*/false);
    } catch (const NestedTooDeeply&) {
        return json(json::value_t::discarded);
    }
}

// Standard input split into lines, read straight from the descriptor in blocks. A line longer
// than maxLineBytes is consumed to its end and reported as too long, without being kept.
class InputLines {
public:
    enum class Status { line, tooLong, end };

    Status next(std::string& line) {
        line.clear();
        bool tooLong = false;
        bool started = false;
        for (;;) {
            if (begin_ == end_ && !fill()) {
                if (!started) return Status::end;
                return tooLong ? Status::tooLong : Status::line; // the last line, without a newline
            }
            started = true;
            const char* from = block_.data() + begin_;
            std::size_t available = end_ - begin_;
            const void* newline = std::memchr(from, '\n', available);
            std::size_t length = newline ? static_cast<std::size_t>(static_cast<const char*>(newline) - from) : available;
            if (!tooLong && line.size() + length > maxLineBytes) {
                tooLong = true;
                std::string().swap(line);
            }
            if (!tooLong) line.append(from, length);
            begin_ += newline ? length + 1 : length;
            if (newline) return tooLong ? Status::tooLong : Status::line;
        }
    }

private:
    bool fill() {
        const ssize_t n =
            VideoCore::retryingOnInterrupt([this] { return ::read(STDIN_FILENO, block_.data(), block_.size()); });
        begin_ = 0;
        end_ = n > 0 ? static_cast<std::size_t>(n) : 0;
        return n > 0;
    }

    std::array<char, 1 << 16> block_{};
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
};

json initializeResult() {
    return json{{"protocolVersion", "2024-11-05"},
                {"capabilities", json{{"tools", json::object()}}},
                {"serverInfo", json{{"name", "tamsio"}, {"version", "1.0.0"}}}};
}

json response(const json& id, const json& result) { return json{{"jsonrpc", "2.0"}, {"id", id}, {"result", result}}; }

// The line a response is written as. A response whose text cannot be written (an error message
// holding bytes that are not UTF-8, say) is still answered under its id, as a failed tool result,
// so the client never waits for an answer that will not come.
std::string responseLine(const json& message) {
    try {
        return serializeJSON(message);
    } catch (const JSONSerializationError&) {
    }
    json failure{{"isError", true},
                 {"content", json::array({json{{"type", "text"},
                                               {"text", "The result could not be written as JSON."}}})}};
    try {
        return serializeJSON(response(message.value("id", json()), failure));
    } catch (const JSONSerializationError&) {
        return serializeJSON(response(json(), failure));
    }
}

} // namespace

std::optional<json> TamsioCLI::handleMCPLine(std::string_view line) {
    std::string_view text = trimmed(line);
    if (text.empty()) return std::nullopt;
    json message = parseLine(text);
    if (!message.is_object()) return std::nullopt;

    auto idMember = message.find("id");
    if (idMember == message.end()) return std::nullopt; // a notification: not acted on
    const json id = *idMember;

    auto methodMember = message.find("method");
    std::string method = methodMember != message.end() && methodMember->is_string() ? methodMember->get<std::string>() : "";
    auto paramsMember = message.find("params");
    json params = paramsMember != message.end() && paramsMember->is_object() ? *paramsMember : json::object();

    if (method == "initialize") return response(id, initializeResult());
    if (method == "tools/list") return response(id, json{{"tools", mcpToolSchemas()}});
    if (method == "tools/call") {
        auto name = params.find("name");
        auto arguments = params.find("arguments");
        return response(id, handleMCPToolCall(name != params.end() && name->is_string() ? name->get<std::string>() : "",
                                              arguments != params.end() && arguments->is_object() ? *arguments
                                                                                                   : json::object()));
    }
    return json{{"jsonrpc", "2.0"},
                {"id", id},
                {"error", json{{"code", methodNotFoundCode}, {"message", "Method not found: " + method}}}};
}

void TamsioCLI::writeMCPResponse(const json& id, const json& result) {
    VideoCore::writeResult(responseLine(response(id, result)) + "\n");
}

void TamsioCLI::writeMCPError(const json& id, int code, const std::string& message) {
    VideoCore::writeResult(
        responseLine(json{{"jsonrpc", "2.0"}, {"id", id}, {"error", json{{"code", code}, {"message", message}}}}) +
        "\n");
}

void TamsioCLI::runMCPServer() {
    InputLines input;
    std::string line;
    for (;;) {
        auto status = input.next(line);
        if (status == InputLines::Status::end) break;
        if (status == InputLines::Status::tooLong) continue; // unparseable, as any broken line
        auto answer = handleMCPLine(line);
        if (!answer) continue;
        if (auto error = answer->find("error"); error != answer->end())
            writeMCPError(answer->at("id"), error->at("code").get<int>(), error->at("message").get<std::string>());
        else
            writeMCPResponse(answer->at("id"), answer->at("result"));
    }
}

} // namespace Tamsio
