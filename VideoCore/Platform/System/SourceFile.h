#pragma once

#include "VideoCore/Platform/PlatformError.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace VideoCore {

// Whether a symbolic link may stand at the file's own name. A name in a folder that others can
// write to may be given to a link after the file was taken in, and the link may lead to a file
// of ours that they cannot read.
enum class FinalLink { followed, refused };

// A source file opened once for reading; every reader of a source (FFmpeg, libvips, poppler, the
// TIFF probe) reads through this descriptor, never by the name again. Only a regular file opens
// (after symbolic links, unless refused): a FIFO would block the open or the first read forever, a
// device such as /dev/zero never ends, and a directory or socket is no media at all. The open
// never blocks.
class SourceFile {
public:
    // Opens `path`, or throws SourceFileError saying what stands at that name instead. While a
    // HeldSource of that path lives, it is the file returned.
    static std::shared_ptr<const SourceFile> open(const std::filesystem::path& path,
                                                  FinalLink finalLink = FinalLink::followed);

    ~SourceFile();
    SourceFile(const SourceFile&) = delete;
    SourceFile& operator=(const SourceFile&) = delete;

    int descriptor() const noexcept { return fd_; }
    const std::filesystem::path& path() const noexcept { return path_; }
    // The size when opened.
    std::int64_t size() const noexcept { return size_; }

    // Reads up to `count` bytes at `offset` without moving any shared file position, so that
    // several readers may share the descriptor. Returns the bytes read (0 at the end), or -errno.
    std::int64_t readAt(void* buffer, std::size_t count, std::int64_t offset) const noexcept;

private:
    SourceFile(int fd, std::filesystem::path path, std::int64_t size) : fd_(fd), path_(std::move(path)), size_(size) {}

    int fd_;
    std::filesystem::path path_;
    std::int64_t size_;
};

// While it lives, every open of its file's path in this process, on any thread (SourceFile::open,
// fileSize), is answered by that same open file instead of by the name again. A job opens its
// source once, when it starts, and holds it for all its readers and passes: whatever is put at
// the name meanwhile is never read.
class HeldSource {
public:
    explicit HeldSource(std::shared_ptr<const SourceFile> file);
    ~HeldSource();
    HeldSource(const HeldSource&) = delete;
    HeldSource& operator=(const HeldSource&) = delete;

    // The file held at `path`, or null.
    static std::shared_ptr<const SourceFile> at(const std::filesystem::path& path);

private:
    std::shared_ptr<const SourceFile> file_;
};

// A source that is not there or is not a file. what() names the file and says what is wrong,
// in the form "<path>: <problem>".
class SourceFileError : public PlatformError {
public:
    enum class Kind {
        missingFile,    // nothing at all has the name (not even a symbolic link)
        notRegularFile, // a directory, FIFO, device or socket has it, or a refused link
        other,          // a broken or looping link, a name too long, no permission, ...
    };

    SourceFileError(const std::filesystem::path& path, int code, const std::string& problem, Kind kind);

    Kind kind() const noexcept { return kind_; }
    bool isMissingFile() const noexcept { return kind_ == Kind::missingFile; }

private:
    Kind kind_;
};

// The position a seek from `position` by `offset` reaches (`whence` SEEK_SET, SEEK_CUR or
// SEEK_END, in a file of `size` bytes), or -1 when it is before the start, overflows or `whence`
// is unknown. Shared by the custom I/O through which the libraries read and write our files.
std::int64_t seekedPosition(std::int64_t position, std::int64_t size, std::int64_t offset, int whence) noexcept;

// "<path>: <description>": a platform description about a source, given the file's name.
std::string describingSource(const std::filesystem::path& path, const std::string& description);

} // namespace VideoCore
