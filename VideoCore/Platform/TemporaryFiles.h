#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace VideoCore {

// The standard string form of a new random (version 4) UUID, upper-case hexadecimal digits.
std::string newUUIDString();

// The first `count` characters of a new UUID's string form (the engine uses 6 or 8).
std::string uuidPrefix(std::size_t count);

// The system's temporary directory (TMPDIR, else /tmp).
std::filesystem::path temporaryDirectory();

// Creates a new, empty file `prefix + uuidPrefix(uuidCharacters) + extension` in `directory`
// exclusively (O_CREAT|O_EXCL|O_NOFOLLOW, mode 0600), retrying with a fresh UUID on a clash, and
// returns its path. /tmp is shared between users, so a name is never reused or followed.
// `extension` includes its dot, or is empty. Throws PlatformError when no file can be created.
std::filesystem::path createUniqueFile(const std::filesystem::path& directory, std::string_view prefix,
                                       std::size_t uuidCharacters, std::string_view extension);

// Deletes a file on scope exit unless released; the engine's guard for its own partial outputs.
class TemporaryFileGuard {
public:
    explicit TemporaryFileGuard(std::filesystem::path path) : path_(std::move(path)) {}
    ~TemporaryFileGuard();
    TemporaryFileGuard(const TemporaryFileGuard&) = delete;
    TemporaryFileGuard& operator=(const TemporaryFileGuard&) = delete;

    const std::filesystem::path& path() const noexcept { return path_; }
    // Keeps the file and returns its path.
    std::filesystem::path release() noexcept;

private:
    std::filesystem::path path_;
    bool released_ = false;
};

} // namespace VideoCore
