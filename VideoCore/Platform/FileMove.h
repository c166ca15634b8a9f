#pragma once

#include <filesystem>

namespace VideoCore {

// Moves a finished file into place. Within a filesystem this is a rename; across filesystems the
// file is copied to a hidden temporary name in the destination folder, renamed into place and the
// source then deleted, so the destination only ever holds a complete file.

enum class MoveOutcome { moved, destinationExists, failed };

// Never replaces anything: answers destinationExists when any entry already has that name, even
// when another process creates it at the same moment.
MoveOutcome moveFileWithoutReplacing(const std::filesystem::path& source, const std::filesystem::path& destination);

// Replaces a file at the destination, but only once the new file is complete; never a folder.
MoveOutcome moveFileReplacing(const std::filesystem::path& source, const std::filesystem::path& destination);

} // namespace VideoCore
