// Commands whose engine work has not landed yet answer with a clear error.
#include "TamsioCLI/TamsioCLI.h"

#include <stdexcept>

namespace Tamsio {

// Throws std::runtime_error before doing anything, so the caller gets this message and no output;
// the path argument is never read.
void TamsioCLI::runInspect(const std::string&) {
    throw std::runtime_error("The inspect command is not available in this build yet.");
}

// Both arguments are ignored and the same kind of error is thrown.
void TamsioCLI::runMovToMP4(const std::string&, const std::optional<std::string>&) {
    throw std::runtime_error("The mov2mp4 command is not available in this build yet.");
}

// No argument is checked, not even for an empty list, before the throw.
void TamsioCLI::runShrink(const std::vector<std::string>&) {
    throw std::runtime_error("The shrink command is not available in this build yet.");
}

// None of the five parameters is read; the throw takes the place of the JSON report the return
// type promises.
nlohmann::json TamsioCLI::shrinkUnified(const std::filesystem::path&, std::optional<double>,
                                        const std::optional<std::string>&, std::optional<double>,
                                        const std::optional<std::string>&) {
    throw std::runtime_error("Compression is not available in this build yet.");
}

nlohmann::json TamsioCLI::inspectAnyMedia(const std::filesystem::path&, const std::string&) {
    throw std::runtime_error("Inspection is not available in this build yet.");
}

// The path, output and flag are ignored; no conversion is attempted.
nlohmann::json TamsioCLI::convertToMP4Placed(const std::filesystem::path&, const std::optional<std::string>&, bool) {
    throw std::runtime_error("Conversion is not available in this build yet.");
}

} // namespace Tamsio
