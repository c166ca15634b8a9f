#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Tamsio {

// The tamsio-cli program: every operation is static; the type is never instantiated.
// The commands live in source files of their own (shrink and convert, inspect, the MCP server).
class TamsioCLI {
public:
    TamsioCLI() = delete;

    static constexpr std::string_view versionText = "tamsio-cli 1.0.0";
    static const std::string& usageText();

    // Dispatches one command on the arguments after the program name and returns the exit status.
    static int main(const std::vector<std::string>& arguments);

    // The argument after the first occurrence of `flag`; absent when the flag is missing or last.
    static std::optional<std::string> flagValue(std::string_view flag, const std::vector<std::string>& arguments);

    // A flag's number: the whole text must read as a double ("10", "2.5", "+1e3", "0x1p4", "inf"),
    // whatever the process locale; anything else is absent.
    static std::optional<double> parseNumber(std::string_view text);

    // The path's extension without its dot, lower-cased ("" without one).
    static std::string lowercasedExtension(const std::filesystem::path& url);

    // A path from outside: tilde-expanded, then made absolute against the current directory.
    static std::filesystem::path resolvePath(const std::string& path);
    // resolvePath for a file to work on (`what` "file" or "output"). Refuses, before any work, an
    // empty path and one that is not UTF-8: no result could name it, so no result is made.
    static std::filesystem::path resolveCheckedPath(const std::string& path, std::string_view what);

    // Writes one result as a single JSON line on standard output and flushes it. Throws when the
    // result has no JSON text, so that the caller reports an error instead of a false success.
    static void printJSONLine(const nlohmann::json& result);

    // Commands (each throws on failure; main turns that into the error exit).
    static void runInspect(const std::string& path);
    static void runMovToMP4(const std::string& path, const std::optional<std::string>& outPath);
    static void runShrink(const std::vector<std::string>& args);

    // Routes one file to the compressor that suits it, places the output and returns the result.
    static nlohmann::json shrinkUnified(const std::filesystem::path& url, std::optional<double> maxMB,
                                        const std::optional<std::string>& format, std::optional<double> scale,
                                        const std::optional<std::string>& explicitOut);
    // Moves an engine output beside its source ("_vesk", "_vesk_2", ...) or to the explicit path,
    // never more readable than the source; returns the final location, or the output unchanged
    // when the move failed.
    static std::filesystem::path moveOutput(const std::filesystem::path& output, const std::filesystem::path& source,
                                            const std::optional<std::string>& explicitOut);
    // The flat report of one file, by extension (`ext` already lower-cased).
    static nlohmann::json inspectAnyMedia(const std::filesystem::path& url, const std::string& ext);
    // "outputPath", "originalBytes", "compressedBytes" and "savedPercent" (one decimal place): the
    // keys every placed output reports.
    static nlohmann::json sizeReport(const std::filesystem::path& placed, std::int64_t originalBytes,
                                     std::int64_t compressedBytes);
    // The MOV-to-MP4 conversion's result, placed; shared by the command and the MCP tool.
    static nlohmann::json convertToMP4Placed(const std::filesystem::path& url,
                                             const std::optional<std::string>& explicitOut, bool withStatus);

    // The MCP server: serves standard input until it ends.
    static void runMCPServer();
    // One request line in, the response (if any) out.
    static std::optional<nlohmann::json> handleMCPLine(std::string_view line);
    static void writeMCPResponse(const nlohmann::json& id, const nlohmann::json& result);
    static void writeMCPError(const nlohmann::json& id, int code, const std::string& message);
    static nlohmann::json mcpToolSchemas();
    static nlohmann::json handleMCPToolCall(const std::string& name, const nlohmann::json& args);
};

} // namespace Tamsio
