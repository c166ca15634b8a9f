#pragma once

#include <filesystem>
#include <optional>

namespace TamsioMac {

// The app's temporary folder, `<base>/tamsio-<uid>`, private to the user: made with mode 0700
// when missing and narrowed to 0700 when wider. /tmp is shared, so a folder of that name that is
// a symbolic link, not a folder, or someone else's is never used; a fresh private folder
// `<base>/tamsio-<uid>-XXXXXX` takes its place. None when neither can be made.
std::optional<std::filesystem::path> preparePrivateTemporaryFolder(const std::filesystem::path& base);

// The folder for the hand-over socket of the running instance and its lock: the user's runtime
// folder (`runtimeFolder`, as XDG_RUNTIME_DIR names it; empty when unset) when it is an absolute
// path to a folder of ours with mode 0700, else `privateFolder`. Never a shared
// folder: whoever listens there first would receive every later launch.
std::filesystem::path instanceChannelFolder(const std::filesystem::path& runtimeFolder,
                                            const std::filesystem::path& privateFolder);

} // namespace TamsioMac
