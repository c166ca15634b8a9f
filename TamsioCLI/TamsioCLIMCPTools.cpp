// The six MCP tools: their descriptors and the dispatch of one call.
#include "TamsioCLI/JSONWriter.h"
#include "TamsioCLI/TamsioCLI.h"

#include <algorithm>

namespace Tamsio {

namespace {

using json = nlohmann::json;

// Builds one JSON Schema property. The description is left out when null and the enum when the
// list is empty, so property("number") is just {"type":"number"}.
json property(const char* type, const char* description = nullptr, std::vector<std::string> values = {}) {
    json descriptor{{"type", type}};
    if (description) descriptor["description"] = description;
    if (!values.empty()) descriptor["enum"] = values;
    return descriptor;
}

// Every tool's input schema lists path as its only required argument, which matches the first
// check in handleMCPToolCall.
json tool(const char* name, const char* description, json properties) {
    return json{{"name", name},
                {"description", description},
                {"inputSchema",
                 json{{"type", "object"}, {"properties", std::move(properties)}, {"required", json::array({"path"})}}}};
}

// One MCP text content item, wrapped in the array that the content member holds.
json textContent(const std::string& text) { return json::array({json{{"type", "text"}, {"text", text}}}); }

// A failed tool result with isError set. It is answered as a normal result, not as a JSON-RPC
// error.
json failure(const std::string& message) { return json{{"isError", true}, {"content", textContent(message)}}; }

// Integers and floats both count and are read as double. A number given as a string, such as "10",
// or a boolean counts as absent.
std::optional<double> numberArgument(const json& args, const char* key) {
    auto found = args.find(key);
    if (found == args.end() || !found->is_number()) return std::nullopt;
    return found->get<double>();
}

// A value of any other type counts as absent, so a non-string output_path is ignored rather than
// refused.
std::optional<std::string> stringArgument(const json& args, const char* key) {
    auto found = args.find(key);
    if (found == args.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

json runTool(const std::string& name, const std::filesystem::path& url, const json& args,
             const std::optional<std::string>& outputPath) {
    // max_mb is read for every tool, though the inspect and convert branches never use it.
    auto maxMB = numberArgument(args, "max_mb");
    if (name == "inspect_media") return TamsioCLI::inspectAnyMedia(url, TamsioCLI::lowercasedExtension(url));
    if (name == "convert_mov_to_mp4") return TamsioCLI::convertToMP4Placed(url, outputPath, /*withStatus=*/false);
    // Without a codec argument, "mp4" is passed on as the format.
    if (name == "compress_video")
        return TamsioCLI::shrinkUnified(url, maxMB, stringArgument(args, "codec").value_or("mp4"), std::nullopt,
                                        outputPath);
    if (name == "compress_image")
        return TamsioCLI::shrinkUnified(url, maxMB, stringArgument(args, "format").value_or("smart"),
                                        numberArgument(args, "scale"), outputPath);
    // The PDF preset travels in the format parameter and is "balanced" when absent.
    if (name == "compress_pdf")
        return TamsioCLI::shrinkUnified(url, maxMB, stringArgument(args, "preset").value_or("balanced"), std::nullopt,
                                        outputPath);
    // Audio is always sent with the format "m4a"; no format argument is read.
    if (name == "compress_audio") return TamsioCLI::shrinkUnified(url, maxMB, "m4a", std::nullopt, outputPath);
    // A null result tells handleMCPToolCall that the name matched no tool.
    return nullptr;
}

} // namespace

// Tools are listed in this fixed order; the writer sorts object keys but keeps array order.
json TamsioCLI::mcpToolSchemas() {
    return json::array({
        tool("inspect_media",
             "Inspect local video, image, PDF, or audio file dimensions, codec, FPS, GPS metadata, and exact byte size.",
             json{{"path", property("string", "Absolute path to local media file")}}),
        tool("compress_video",
             "Compress a local video with the HEVC/H.264 encoders. Supports exact target MB limits (e.g. 10 MB for "
             "GitHub/Discord) or Archive HEVC.",
             json{{"path", property("string", "Absolute path to video file (.mov/.mp4)")},
                  {"max_mb", property("number", "Optional strict output size limit in megabytes (e.g. 10)")},
                  {"codec", property("string", "Output codec", {"h264", "hevc"})},
                  {"output_path", property("string", "Optional destination path")}}),
        tool("convert_mov_to_mp4",
             "Convert a .mov recording to universal .mp4 using near-instant lossless remux with automatic transcoding "
             "fallback.",
             json{{"path", property("string", "Absolute path to .mov file")},
                  {"output_path", property("string", "Optional output .mp4 path")}}),
        tool("compress_image",
             "Optimize PNG/JPG/HEIC images or HiDPI screenshots offline. Supports smart PNG-to-JPEG conversion, format "
             "conversion, downscale factor, and GPS stripping.",
             json{{"path", property("string")},
                  {"format", property("string", nullptr, {"smart", "jpg", "heic", "png"})},
                  {"scale", property("number", "Optional scale factor 0.1..1.0 (e.g. 0.5 for 50% downscale)")},
                  {"max_mb", property("number", "Optional max file size in MB")},
                  {"output_path", property("string")}}),
        tool("compress_pdf", "Shrink large PDF documents offline by re-rendering pages as JPEG.",
             json{{"path", property("string")},
                  {"preset", property("string", nullptr, {"high", "balanced", "compact"})},
                  {"max_mb", property("number")},
                  {"output_path", property("string")}}),
        tool("compress_audio", "Compress WAV/AIFF/MP3/M4A audio (or extract audio from video) to compact AAC .m4a.",
             json{{"path", property("string")}, {"max_mb", property("number")}, {"output_path", property("string")}}),
    });
}

json TamsioCLI::handleMCPToolCall(const std::string& name, const json& args) {
    // path is checked first, so a call to an unknown tool without a path gets the missing-path
    // failure. With a path, the path must pass its checks before the name is looked at.
    auto path = stringArgument(args, "path");
    if (!path) return failure("Missing required argument: path");
    auto outputPath = stringArgument(args, "output_path");

    json result;
    // Any std::exception from the path checks or from the tool becomes a failure whose text is the
    // exception's message.
    try {
        auto url = resolveCheckedPath(*path, "file");
        if (outputPath) resolveCheckedPath(*outputPath, "output");
        result = runTool(name, url, args, outputPath);
    } catch (const std::exception& error) {
        return failure(error.what());
    }
    if (result.is_null()) return failure("Unknown tool: " + name);
    try {
        // The result is serialized here into the text of one content item. That text is then a
        // string inside the response and is escaped again when the response line is written.
        return json{{"content", textContent(serializeJSON(result))}};
    } catch (const JSONSerializationError& error) {
        // A result holding a non-finite number or non-UTF-8 text comes back as a failure instead
        // of a success.
        return failure(std::string("The result could not be written as JSON: ") + error.what());
    }
}

} // namespace Tamsio
