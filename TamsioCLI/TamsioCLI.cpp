/*
 * Entry point and shared helpers of the command-line tool. main first prepares the process:
 * standard output is kept for results, library logging is turned off and temporary files are
 * cleaned up on termination signals. It then picks a command from the first argument and runs it
 * through runReportingErrors, which turns a std::exception into an error line and status 1. The
 * helpers read flags and numbers from the argument list, check and resolve user paths, and write
 * each result as one JSON line via serializeJSON.
 */
#include "TamsioCLI/TamsioCLI.h"

#include "TamsioCLI/JSONWriter.h"
#include "VideoCore/Engine/LibraryLogging.h"
#include "VideoCore/Platform/System/Paths.h"
#include "VideoCore/Platform/System/StandardStreams.h"
#include "VideoCore/Platform/System/TerminationSignals.h"

#include <cctype>
#include <charconv>
#include <limits>
#include <exception>
#include <stdexcept>

namespace Tamsio {

namespace {

using VideoCore::writeError;
using VideoCore::writeResult;

// usageText ends without a newline, so one is added here.
void printUsage() { writeResult(TamsioCLI::usageText() + "\n"); }

// Runs one command; a thrown error becomes "Error: <message>" on standard error and status 1.
template <typename Command>
int runReportingErrors(Command&& command) {
    // Only std::exception and its subclasses are caught; anything else propagates out of main.
    try {
        command();
        return 0;
    } catch (const std::exception& error) {
        writeError(std::string("Error: ") + error.what() + "\n");
        return 1;
    }
}

} // namespace

const std::string& TamsioCLI::usageText() {
    // Built once on first use; the returned reference stays valid for the whole run.
    static const std::string text =
        "Tamsio CLI & MCP Server (Local Media Optimizer)\n"
        "\n"
        "Usage:\n"
        "  tamsio-cli shrink <file> [--max-mb 10] [--format smart|mp4|hevc|jpg|heic|png|pdf|m4a] [--scale 0.5] "
        "[--out <path>]\n"
        "  tamsio-cli mov2mp4 <file> [--out <path>]\n"
        "  tamsio-cli inspect <file>\n"
        "  tamsio-cli mcp";
    return text;
}

// Only the first occurrence counts: in {"x","--out","a","--out","b"} the result is "a". The next
// argument is taken as it is, even when it is another flag.
std::optional<std::string> TamsioCLI::flagValue(std::string_view flag, const std::vector<std::string>& arguments) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == flag) {
            if (i + 1 < arguments.size()) return arguments[i + 1];
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<double> TamsioCLI::parseNumber(std::string_view text) {
    std::string_view digits = text;
    bool negative = false;
    // The sign is taken off by hand because std::from_chars does not accept a leading '+'. A
    // second sign, as in "+-5", is refused just below.
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty() || digits.front() == '+' || digits.front() == '-') return std::nullopt;
    auto format = std::chars_format::general;
    // In hex mode from_chars reads only the digits, so the 0x is stripped and "0x1p4" parses "1p4"
    // as 16. A bare "0x" is too short for this branch, reads as 0 in general mode and then fails
    // the end check.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        format = std::chars_format::hex;
        digits.remove_prefix(2);
    }
    double value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, format);
    // Out-of-range decimals read as infinity or zero, as a platform number parser does.
    if (error == std::errc::result_out_of_range) {
        // A '-' right after the exponent marker means underflow, so "1e-999" gives 0 and "1e999"
        // gives infinity. Hex searches for p instead of e because e is a hex digit there.
        auto exponent = digits.find_first_of(format == std::chars_format::hex ? "pP" : "eE");
        bool tiny = exponent != std::string_view::npos && exponent + 1 < digits.size() && digits[exponent + 1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (error != std::errc()) {
        return std::nullopt;
    }
    // Any trailing text makes the whole flag invalid, so "10MB" is refused.
    if (end != digits.data() + digits.size()) return std::nullopt;
    // The sign is applied last, so "-1e999" gives negative infinity and "-0" gives -0.0.
    return negative ? -value : value;
}

std::string TamsioCLI::lowercasedExtension(const std::filesystem::path& url) {
    // extension() includes the dot and takes only the last one: "clip.backup.MOV" gives "mov".
    std::string ext = url.extension().string();
    if (!ext.empty()) ext.erase(0, 1);
    // The cast to unsigned char keeps bytes above 0x7F from reaching tolower as negative values.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

std::filesystem::path TamsioCLI::resolvePath(const std::string& path) { return VideoCore::fileURLFromUserPath(path); }

std::filesystem::path TamsioCLI::resolveCheckedPath(const std::string& path, std::string_view what) {
    if (path.empty()) throw std::invalid_argument("No " + std::string(what) + " path was given.");
    std::string shown;
    bool valid = true;
    // Each malformed byte is shown as \xHH, and scanning resumes at the next byte. The bytes "a",
    // 0xFF, "b" are shown as a\xFFb, so the error message is itself valid UTF-8 and can be written
    // as JSON.
    for (std::size_t i = 0; i < path.size();) {
        std::size_t length = utf8SequenceLength(path, i);
        if (length == 0) {
            static constexpr char hex[] = "0123456789ABCDEF";
            const auto byte = static_cast<unsigned char>(path[i]);
            shown += "\\x";
            shown.push_back(hex[byte >> 4]);
            shown.push_back(hex[byte & 0x0F]);
            valid = false;
            length = 1;
        } else {
            shown.append(path, i, length);
        }
        i += length;
    }
    if (!valid)
        throw std::invalid_argument("The " + std::string(what) + " path is not valid UTF-8 text: " + shown +
                                    " (rename it and try again).");
    return resolvePath(path);
}

void TamsioCLI::printJSONLine(const nlohmann::json& result) {
    std::string line;
    // Serializing before writing means a failing result puts nothing on standard output. The
    // rethrow adds context and reaches runReportingErrors as an error exit.
    try {
        line = serializeJSON(result);
    } catch (const JSONSerializationError& error) {
        throw JSONSerializationError(std::string("The result could not be written as JSON: ") + error.what());
    }
    writeResult(line + "\n");
}

int TamsioCLI::main(const std::vector<std::string>& arguments) {
    VideoCore::reserveStandardOutputForResults();
    VideoCore::silenceLibraryLogging();
    // An interrupted run leaves no temporary or partial file behind.
    VideoCore::removeTemporaryFilesOnTerminationSignals();

    if (arguments.empty()) {
        printUsage();
        return 0;
    }
    const std::string& command = arguments[0];
    const bool hasFile = arguments.size() >= 2;

    // Any arguments after mcp are ignored.
    if (command == "mcp") return runReportingErrors([] { runMCPServer(); });
    // "compress" is a second name for shrink. Each of the four file commands prints the usage and
    // exits with 1 when no file follows.
    if (command == "inspect" || command == "mov2mp4" || command == "shrink" || command == "compress") {
        if (!hasFile) {
            printUsage();
            return 1;
        }
        if (command == "inspect") return runReportingErrors([&] { runInspect(arguments[1]); });
        if (command == "mov2mp4")
            return runReportingErrors([&] { runMovToMP4(arguments[1], flagValue("--out", arguments)); });
        // shrink receives every argument after the command name, file first, and reads its own
        // flags from them.
        return runReportingErrors(
            [&] { runShrink(std::vector<std::string>(arguments.begin() + 1, arguments.end())); });
    }
    if (command == "-h" || command == "--help" || command == "help") {
        printUsage();
        return 0;
    }
    if (command == "-v" || command == "--version") {
        writeResult(std::string(versionText) + "\n");
        return 0;
    }
    // The message goes to standard error and the usage to standard output, with exit status 1.
    writeError("Unknown command: " + command + "\n");
    printUsage();
    return 1;
}

} // namespace Tamsio
