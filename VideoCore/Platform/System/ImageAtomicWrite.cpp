#include "VideoCore/Platform/System/ImageAtomicWrite.h"

#include "VideoCore/Platform/System/SystemCall.h"
#include "VideoCore/Platform/System/TemporaryFiles.h"

#include <cerrno>
#include <cstdio>
#include <optional>

namespace VideoCore {

void writeImageFileAtomically(const std::filesystem::path& url, const void* data, std::size_t size) {
    // A temporary file of ours is seen by no one until it is placed: written in place, through
    // the descriptor it was created with, it keeps the identity its placing checks for.
    const bool ownTemporary = temporaryFileIdentity(url).has_value();
    std::optional<TemporaryFileGuard> staging;
    if (!ownTemporary) staging.emplace(createUniqueFile(url.parent_path(), ".tamsio-", 8, ".partial"));
    {
        FileDescriptor file(openFileForWriting(ownTemporary ? url : staging->path()));
        if (int failed = writeAll(file.get(), data, size)) throw errnoError(failed);
        if (int failed = file.close()) throw errnoError(failed);
    }
    if (ownTemporary) return;
    if (std::rename(staging->path().c_str(), url.c_str()) != 0) throw errnoError(errno);
    forgetTemporaryFile(staging->release());
}

} // namespace VideoCore
