#pragma once

#include <filesystem>
#include <string>

namespace VideoCore {

// A leading "~" or "~user" becomes that user's home folder, read from the user database (not
// $HOME); an unknown user leaves the path as it is. Like the desktop's tilde expansion.
std::string expandingTildeInPath(const std::string& path);

// Tilde expansion, then a file location: a relative path is taken against the current directory.
std::filesystem::path fileURLFromUserPath(const std::string& path);

} // namespace VideoCore
