// The MCP server: line-based JSON-RPC 2.0 over standard input and output.
#include "TamsioCLI/JSONWriter.h"
#include "TamsioCLI/TamsioCLI.h"

#include "VideoCore/Platform/StandardStreams.h"

#include <array>
#include <iostream>

namespace Tamsio {

namespace {

using json = nlohmann::json;

constexpr int methodNotFoundCode = -32601;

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
    json message = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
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
    std::string line;
    while (std::getline(std::cin, line)) {
        auto answer = handleMCPLine(line);
        if (!answer) continue;
        if (auto error = answer->find("error"); error != answer->end())
            writeMCPError(answer->at("id"), error->at("code").get<int>(), error->at("message").get<std::string>());
        else
            writeMCPResponse(answer->at("id"), answer->at("result"));
    }
}

} // namespace Tamsio
