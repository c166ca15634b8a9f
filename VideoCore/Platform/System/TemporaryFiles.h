#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace VideoCore {

// The standard string form of a new random (version 4) UUID, upper-case hexadecimal digits.
std::string newUUIDString();

// The first `count` characters of a new UUID's string form (the engine uses 6 or 8).
std::string uuidPrefix(std::size_t count);

// Where the engine writes its outputs: the folder set by setTemporaryDirectory, else the system's
// temporary directory (TMPDIR, else /tmp).
std::filesystem::path temporaryDirectory();

// Points every later output of the engine at `directory` (a program's private folder; empty
// returns to the system's). Set it at start, before any work runs.
void setTemporaryDirectory(std::filesystem::path directory);

// Creates a new, empty file `prefix + uuidPrefix(uuidCharacters) + extension` in `directory`
// exclusively (O_CREAT|O_EXCL|O_NOFOLLOW, mode 0600), retrying with a fresh UUID on a clash, and
// returns its path. /tmp is shared between users, so a name is never reused or followed.
// `extension` includes its dot, or is empty. Throws PlatformError, naming `directory`, when no
// file can be created.
//
// The file stays listed as a live temporary file until it is removed or placed (see
// forgetTemporaryFile), with the descriptor it was created through, so that it is written
// through that descriptor and never reopened by name: where others may write to the directory,
// the name could meanwhile lead somewhere else.
std::filesystem::path createUniqueFile(const std::filesystem::path& directory, std::string_view prefix,
                                       std::size_t uuidCharacters, std::string_view extension);

// A descriptor for writing the file at `path` from its start, emptied, to be closed by the
// caller. For a live temporary file this is its creating descriptor (duplicated); once that is
// closed, the name is opened without following links and must still be the same file. Any other
// path is opened (and created, mode 0600) without following a link, and must be a regular file.
// Throws PlatformError.
int openFileForWriting(const std::filesystem::path& path);

// The device and inode of a live temporary file, for checking that what stands at its name is
// still the file we made; nothing for a path that is not one.
struct FileIdentity {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    bool operator==(const FileIdentity&) const = default;
};
std::optional<FileIdentity> temporaryFileIdentity(const std::filesystem::path& path);

// The file at `path` is no longer a temporary of ours (it was placed or removed).
void forgetTemporaryFile(const std::filesystem::path& path) noexcept;

// Removes every live temporary file and keeps any new one from being made until the process
// ends: the last step before exiting on a termination signal. Call it from a normal thread, not
// a signal handler.
void removeTemporaryFilesForExit() noexcept;

// Deletes a file on scope exit unless released; the engine's guard for its own partial outputs.
class TemporaryFileGuard {
public:
    explicit TemporaryFileGuard(std::filesystem::path path) : path_(std::move(path)) {}
    ~TemporaryFileGuard();
    TemporaryFileGuard(const TemporaryFileGuard&) = delete;
    TemporaryFileGuard& operator=(const TemporaryFileGuard&) = delete;

    const std::filesystem::path& path() const noexcept { return path_; }
    // Keeps the file and returns its path; writing it is over, so its creating descriptor closes.
    // It stays a live temporary file until placed.
    std::filesystem::path release() noexcept;

private:
    std::filesystem::path path_;
    bool released_ = false;
};

} // namespace VideoCore
