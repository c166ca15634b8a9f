// The command line's readers of outside text: flag lookup, number flags and path resolution.
// The input is a list of arguments separated by NUL bytes.
#include "TamsioCLI/TamsioCLI.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> arguments;
    std::string current;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            arguments.push_back(std::move(current));
            current.clear();
        } else {
            current.push_back(static_cast<char>(data[i]));
        }
    }
    arguments.push_back(current);

    using Tamsio::TamsioCLI;
    for (const char* flag : {"--max-mb", "--format", "--scale", "--out"}) {
        auto value = TamsioCLI::flagValue(flag, arguments);
        if (value) (void)TamsioCLI::parseNumber(*value);
    }
    for (const auto& argument : arguments) {
        (void)TamsioCLI::parseNumber(argument);
        auto path = TamsioCLI::resolvePath(argument);
        if (!argument.empty() && argument[0] != '~' && !path.is_absolute()) std::abort();
    }
    return 0;
}
