# The MCP set-up the app shows names the tamsio-cli beside the app's own program: in the build tree
# that tool must be there and answer an MCP initialize.
# -DAPP=<path of the built tamsio>
get_filename_component(folder "${APP}" DIRECTORY)
set(tool "${folder}/tamsio-cli")
if(NOT EXISTS "${tool}")
  message(FATAL_ERROR "no tamsio-cli beside ${APP}")
endif()
file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/mcp-initialize.jsonl"
  "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"initialize\",\"params\":{\"protocolVersion\":\"2024-11-05\",\"capabilities\":{},\"clientInfo\":{\"name\":\"check\",\"version\":\"1\"}}}\n")
execute_process(COMMAND "${tool}" mcp INPUT_FILE "${CMAKE_CURRENT_BINARY_DIR}/mcp-initialize.jsonl"
                RESULT_VARIABLE status OUTPUT_VARIABLE out TIMEOUT 60)
file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/mcp-initialize.jsonl")
if(NOT status EQUAL 0 OR NOT out MATCHES "\"id\":1" OR NOT out MATCHES "\"serverInfo\"")
  message(FATAL_ERROR "${tool} mcp did not answer initialize (${status}): ${out}")
endif()
