/*
 * Wraps a variant holding either an archive quality preset or a target-size preset. Because the
 * constructors are private, a mode can only be built through the two static factories. Callers ask
 * isArchive or test which payload pointer is non-null. The std::hash specialisation hashes the
 * archive preset as an int and bitwise-negates the target-size hash, which keeps the two cases
 * apart.
 */
#pragma once

#include "VideoCore/Models/ArchiveQualityPreset.h"
#include "VideoCore/Models/TargetSizePreset.h"

#include <variant>

namespace VideoCore {

// What a video job aims at: a quality level (archive) or a size (targetSize).
class CompressionMode {
public:
    static CompressionMode archive(ArchiveQualityPreset preset) { return CompressionMode(preset); }
    static CompressionMode targetSize(TargetSizePreset preset) { return CompressionMode(preset); }

    bool isArchive() const noexcept { return std::holds_alternative<ArchiveQualityPreset>(value_); }
    // The payloads; each is present only for its own case.
    const ArchiveQualityPreset* archivePreset() const noexcept { return std::get_if<ArchiveQualityPreset>(&value_); }
    // Both pointers point into this mode's variant, so they are valid only as long as the mode
    // lives.
    const TargetSizePreset* targetSizePreset() const noexcept { return std::get_if<TargetSizePreset>(&value_); }

    friend bool operator==(const CompressionMode&, const CompressionMode&) = default;

private:
    explicit CompressionMode(ArchiveQualityPreset preset) : value_(preset) {}
    explicit CompressionMode(TargetSizePreset preset) : value_(preset) {}

    std::variant<ArchiveQualityPreset, TargetSizePreset> value_;
};

} // namespace VideoCore

template <>
struct std::hash<VideoCore::CompressionMode> {
    std::size_t operator()(const VideoCore::CompressionMode& mode) const noexcept {
        if (auto archive = mode.archivePreset()) return std::hash<int>()(static_cast<int>(*archive));
        // A mode that is not an archive always holds a target-size preset, so this dereference
        // never sees null.
        return ~std::hash<VideoCore::TargetSizePreset>()(*mode.targetSizePreset());
    }
};
