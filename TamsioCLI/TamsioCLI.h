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

    // A path from outside: tilde-expanded, then made absolute against the current directory.
    static std::filesystem::path resolvePath(const std::string& path);

    // Writes one result as a single JSON line on standard output and flushes it. Throws when the
    // result has no JSON text, so that the caller reports an error instead of a false success.
    static void printJSONLine(const nlohmann::json& result);

    // Commands (each throws on failure; main turns that into the error exit).
    static void runInspect(const std::string& path);
    static void runMovToMP4(const std::string& path, const std::optional<std::string>& outPath);
    static void runShrink(const std::vector<std::string>& args);
    static void runMCPServer();
};

} // namespace Tamsio
