/*
 * Drives the program's `mcp` mode three ways: a long-lived process over a pipe for line handling,
 * size and nesting limits, one-shot runs for end of input, and a direct call to
 * TamsioCLI::handleMCPLine for the tool list. Each answer is one JSON line with keys sorted at
 * every level, so expected answers are written as exact text. Lines without an id, or that fail to
 * parse, get no answer, and the server must keep reading after them.
 */
#include "Fixtures/InteractiveProcess.h"
#include "Fixtures/Process.h"
#include "TamsioCLI/TamsioCLI.h"

#include <gtest/gtest.h>

using Tamsio::TamsioCLI;
using json = nlohmann::json;

namespace {

// The answer to initialize with id 7, which most cases below also use as a probe that the server
// still serves.
const std::string initializeAnswer =
    R"({"id":7,"jsonrpc":"2.0","result":{"capabilities":{"tools":{}},"protocolVersion":"2024-11-05",)"
    R"("serverInfo":{"name":"tamsio","version":"1.0.0"}}})";

// `depth` arrays, one inside the other.
std::string nestedArrays(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }
// `depth` objects, each the only member of the one around it.
std::string nestedObjects(int depth) {
    // depth 3 gives {"a":{"a":{}}}: depth − 1 openers, the empty object, then depth − 1 closers;
    // callers pass at least 1.
    std::string text;
    for (int i = 1; i < depth; ++i) text += R"({"a":)";
    return text + "{}" + std::string(depth - 1, '}');
}

std::string methodNotFound(const std::string& id) {
    // The id is spliced in as raw JSON text, so an array id such as nestedArrays(2) appears as
    // [[]].
    return R"({"error":{"code":-32601,"message":"Method not found: ping"},"id":)" + id + R"(,"jsonrpc":"2.0"})";
}

struct LineCase {
    std::string name;
    std::string line;
    std::optional<std::string> answer; // nothing: the line is ignored
};

// Every line goes to a server whose input stays open; each answer must arrive before the next line
// is sent (a missing flush would time out), and an ignored line must leave the server serving.
TEST(MCPServer, AnswersEachLineAtOnceOverAnOpenPipe) {
    // All cases go to one server in turn. Depths count every level on the line: the outer object
    // plus 127 arrays is 128 and is answered, 128 arrays make 129 and are dropped; for params, the
    // outer object, params and arguments are three levels, so nestedObjects(125) reaches 128 and
    // 126 goes over.
    const LineCase cases[] = {
        {"Initialize", R"({"jsonrpc":"2.0","id":7,"method":"initialize"})", initializeAnswer},
        {"InitializeAgainWithParams",
         R"({"jsonrpc":"2.0","id":7,"method":"initialize","params":{"protocolVersion":"x","capabilities":{}}})",
         initializeAnswer},
        {"NullId", R"({"id":null,"method":"ping"})",
         R"({"error":{"code":-32601,"message":"Method not found: ping"},"id":null,"jsonrpc":"2.0"})"},
        {"StringId", R"({"id":"a\/b","method":"ping"})",
         R"({"error":{"code":-32601,"message":"Method not found: ping"},"id":"a\/b","jsonrpc":"2.0"})"},
        {"MethodNotAString", R"({"id":1,"method":5})",
         R"({"error":{"code":-32601,"message":"Method not found: "},"id":1,"jsonrpc":"2.0"})"},
        {"MethodCaseSensitive", R"({"id":2,"method":"Initialize"})",
         R"({"error":{"code":-32601,"message":"Method not found: Initialize"},"id":2,"jsonrpc":"2.0"})"},
        {"Notification", R"({"jsonrpc":"2.0","method":"notifications/initialized"})", std::nullopt},
        {"ToolCallNotification", R"({"method":"tools/call","params":{"name":"inspect_media","arguments":{}}})",
         std::nullopt},
        {"Array", R"([{"id":1,"method":"initialize"}])", std::nullopt},
        {"BareNumber", "42", std::nullopt},
        {"BrokenJSON", R"({"id":1,"method":"initialize")", std::nullopt},
        {"Blank", "   \t", std::nullopt},
        {"InvalidUTF8", "{\"id\":1,\"method\":\"\xff\"}", std::nullopt},
        {"DeepNesting", std::string(100000, '[') + std::string(100000, ']'), std::nullopt},
        // 128 levels in all are parsed; the line around the id or the params counts.
        {"IdNestedToTheLimit", R"({"id":)" + nestedArrays(127) + R"(,"method":"ping"})", methodNotFound(nestedArrays(127))},
        {"IdNestedOneLevelTooDeep", R"({"id":)" + nestedArrays(128) + R"(,"method":"ping"})", std::nullopt},
        {"IdNested30000Deep", R"({"id":)" + nestedArrays(30000) + R"(,"method":"ping"})", std::nullopt},
        {"ParamsNestedToTheLimit",
         R"({"id":9,"method":"tools/call","params":{"name":"nope","arguments":{"path":"\/x","deep":)" +
             nestedObjects(125) + "}}}",
         R"({"id":9,"jsonrpc":"2.0","result":{"content":[{"text":"Unknown tool: nope","type":"text"}],"isError":true}})"},
        {"ParamsNestedOneLevelTooDeep",
         R"({"id":9,"method":"tools/call","params":{"name":"nope","arguments":{"path":"\/x","deep":)" +
             nestedObjects(126) + "}}}",
         std::nullopt},
        {"ParamsNested90000Deep", R"({"id":9,"method":"tools/call","params":)" + nestedObjects(90000) + "}",
         std::nullopt},
        {"PaddedWithSpacesAndCR", "  {\"id\":7,\"method\":\"initialize\"}  \r", initializeAnswer},
        {"PaddedWithUnicodeSpace", "\u00A0{\"id\":7,\"method\":\"initialize\"}\u2028", initializeAnswer},
        {"MissingPath", R"({"id":3,"method":"tools/call","params":{"name":"inspect_media","arguments":{}}})",
         R"({"id":3,"jsonrpc":"2.0","result":{"content":[{"text":"Missing required argument: path","type":"text"}],"isError":true}})"},
        {"UnknownToolWithoutPath", R"({"id":4,"method":"tools/call","params":{"name":"nope"}})",
         R"({"id":4,"jsonrpc":"2.0","result":{"content":[{"text":"Missing required argument: path","type":"text"}],"isError":true}})"},
        {"UnknownTool", R"({"id":5,"method":"tools/call","params":{"name":"nope","arguments":{"path":"\/x"}}})",
         R"({"id":5,"jsonrpc":"2.0","result":{"content":[{"text":"Unknown tool: nope","type":"text"}],"isError":true}})"},
        {"EmptyToolName", R"({"id":6,"method":"tools/call","params":{"arguments":{"path":"x"}}})",
         R"({"id":6,"jsonrpc":"2.0","result":{"content":[{"text":"Unknown tool: ","type":"text"}],"isError":true}})"},
        {"PathOfWrongType", R"({"id":8,"method":"tools/call","params":{"name":"inspect_media","arguments":{"path":3}}})",
         R"({"id":8,"jsonrpc":"2.0","result":{"content":[{"text":"Missing required argument: path","type":"text"}],"isError":true}})"},
    };

    TamsioTest::InteractiveProcess server({TAMSIO_CLI_PATH, "mcp"});
    // The path is checked before the tool name, so a nameless or unknown tool without a path
    // reports the missing path, and a non-string path counts as missing; tool failures come back
    // as results with isError rather than as JSON-RPC errors.
    for (const auto& c : cases) {
        server.write(c.line + "\n");
        if (c.answer) {
            EXPECT_EQ(server.readLine(), c.answer) << c.name;
        } else {
            // Prove the line was skipped and the server still serves.
            server.write(R"({"id":7,"method":"initialize"})" "\n");
            EXPECT_EQ(server.readLine(), initializeAnswer) << c.name;
        }
    }
    // finish must report 0 once every case has been sent.
    EXPECT_EQ(server.finish(), 0);
}

// A line is served up to 16 MiB. A longer one is skipped as it streams in, never held: a 1 GiB
// line passes through a server whose memory is bounded well below its size.
TEST(MCPServer, ServesLinesUpTo16MiBAndSkipsLongerOnesWithoutHoldingThem) {
    // 16 << 20 is 16,777,216 bytes; a line's length counts the request and its padding but not the
    // newline.
    constexpr std::size_t limit = std::size_t(16) << 20;
    struct LengthCase {
        std::string name;
        std::size_t bytes;
        bool answered;
    };
    const LengthCase cases[] = {
        {"AtTheLimit", limit, true},
        {"OneByteOver", limit + 1, false},
        {"OneGiB", std::size_t(1) << 30, false},
    };
    const std::string request = R"({"id":7,"method":"initialize"})";
    // A 1 MiB block of spaces written in pieces, so even the 1 GiB line never exists whole in the
    // test.
    const std::string padding(std::size_t(1) << 20, ' ');

    // The 512 MiB bound is half the 1 GiB line, so the server cannot hold that line whole.
    TamsioTest::InteractiveProcess server({TAMSIO_CLI_PATH, "mcp"}, {.memoryBytes = std::uint64_t(512) << 20});
    for (const auto& c : cases) {
        // The request, then spaces (which the server trims) up to the line's length.
        server.write(request);
        // For AtTheLimit the request is 30 bytes, so 16,777,186 spaces follow: 15 full pieces of
        // 1,048,576 and one of 1,048,546.
        for (std::size_t left = c.bytes - request.size(); left > 0;) {
            std::size_t piece = std::min(left, padding.size());
            server.write(padding.substr(0, piece));
            left -= piece;
        }
        server.write("\n");
        // A skipped line is followed by a second request, so each case expects exactly one
        // initialize answer.
        if (!c.answered) server.write(request + "\n");
        // Up to 60 s for the large writes to pass; the zero-wait read then checks that no second
        // answer is waiting.
        EXPECT_EQ(server.readLine(std::chrono::seconds(60)), initializeAnswer) << c.name;
        EXPECT_EQ(server.readLine(std::chrono::milliseconds(0)), std::nullopt) << c.name;
    }
    EXPECT_EQ(server.finish(), 0);
}

TEST(MCPServer, EndOfInputEndsWithStatusZeroAndNothingElseOnStandardOutput) {
    // With empty input the server prints nothing and exits 0.
    auto idle = TamsioTest::runCLI({"mcp"});
    EXPECT_EQ(idle.status, 0);
    EXPECT_EQ(idle.out, "");

    // A final request without a newline is still answered, and the answer ends with one.
    auto lastLineWithoutNewline = TamsioTest::runCLI({"mcp"}, R"({"id":7,"method":"initialize"})");
    EXPECT_EQ(lastLineWithoutNewline.status, 0);
    EXPECT_EQ(lastLineWithoutNewline.out, initializeAnswer + "\n");
}

TEST(MCPTools, ListsSixToolsInOrderWithTheirSchemas) {
    // Calls the handler in-process without starting the program; the answer is checked for
    // presence before use.
    auto answer = TamsioCLI::handleMCPLine(R"({"id":1,"method":"tools/list"})");
    ASSERT_TRUE(answer);
    const auto& tools = (*answer)["result"]["tools"];
    std::vector<std::string> names;
    for (const auto& tool : tools) {
        names.push_back(tool["name"]);
        // Every tool's input is an object that requires path.
        EXPECT_EQ(tool["inputSchema"]["type"], "object");
        EXPECT_EQ(tool["inputSchema"]["required"], json::array({"path"}));
        EXPECT_TRUE(tool["inputSchema"]["properties"].contains("path"));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"inspect_media", "compress_video", "convert_mov_to_mp4",
                                               "compress_image", "compress_pdf", "compress_audio"}));
    // Indexes follow the order checked above: 1 is compress_video, 3 compress_image, 4
    // compress_pdf and 0 inspect_media.
    EXPECT_EQ(tools[1]["inputSchema"]["properties"]["codec"],
              json::parse(R"({"type":"string","enum":["h264","hevc"],"description":"Output codec"})"));
    EXPECT_EQ(tools[3]["inputSchema"]["properties"]["path"], json::parse(R"({"type":"string"})"));
    EXPECT_EQ(tools[4]["inputSchema"]["properties"]["preset"]["enum"], json::array({"high", "balanced", "compact"}));
    EXPECT_EQ(tools[0]["description"],
              "Inspect local video, image, PDF, or audio file dimensions, codec, FPS, GPS metadata, and exact byte "
              "size.");
}

} // namespace
