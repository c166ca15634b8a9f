#include "VideoCore/Platform/System/FileAttributes.h"

#include "VideoCore/Platform/System/SourceFile.h"
#include "VideoCore/Platform/System/SystemCall.h"

#include <sys/stat.h>

namespace VideoCore {

std::int64_t fileSize(const std::filesystem::path& path) noexcept {
    // The size of a held source is the size of what is read, not of what the name leads to now.
    if (const auto held = HeldSource::at(path)) return held->size();
    struct stat attributes {};
    if (retryingOnInterrupt([&] { return ::stat(path.c_str(), &attributes); }) != 0) return 0;
    return static_cast<std::int64_t>(attributes.st_size);
}

} // namespace VideoCore
