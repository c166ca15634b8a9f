#pragma once

#include <filesystem>
#include <optional>

namespace TamsioMac {

// The app's temporary folder, `<base>/tamsio-<uid>`, private to the user: made with mode 0700
// when missing and narrowed to 0700 when wider. /tmp is shared, so a folder of that name that is
// a symbolic link, not a folder, or someone else's is never used; a fresh private folder
// `<base>/tamsio-<uid>-XXXXXX` takes its place. None when neither can be made.
std::optional<std::filesystem::path> preparePrivateTemporaryFolder(const std::filesystem::path& base);

} // namespace TamsioMac
