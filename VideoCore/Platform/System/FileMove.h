#pragma once

#include <filesystem>

namespace VideoCore {

// Moves a finished file into place. Within a filesystem this is a rename; across filesystems the
// file is copied to a hidden temporary name in the destination folder, renamed into place and the
// source then deleted, so the destination only ever holds a complete file.
//
// Only a regular file is moved, and one of our temporary files only while its name still leads to
// the file we made (see createUniqueFile); what lands is checked to be that file. A placed file
// gets the mode any new file of the user gets (0666 less the umask) within `permissionLimit`, or,
// replacing a file, that file's permissions. Neither needs anything but the C library: the app
// moves its files with them.

enum class MoveOutcome { moved, destinationExists, failed };

// Never replaces anything: answers destinationExists when any entry already has that name, even
// when another process creates it at the same moment.
MoveOutcome moveFileWithoutReplacing(const std::filesystem::path& source, const std::filesystem::path& destination,
                                     std::filesystem::perms permissionLimit = std::filesystem::perms::all);

// Replaces a file (or a symbolic link itself) at the destination, but only once the new file is
// complete; never a folder, device, FIFO or socket.
MoveOutcome moveFileReplacing(const std::filesystem::path& source, const std::filesystem::path& destination,
                              std::filesystem::perms permissionLimit = std::filesystem::perms::all);

} // namespace VideoCore
