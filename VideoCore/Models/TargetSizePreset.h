#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace VideoCore {

// The size an output must fit. A custom size stores its megabytes unchanged; the derived values
// clamp them to 0.5 ... 2000.
class TargetSizePreset {
public:
    enum class Kind { discord10MB, whatsapp16MB, email25MB, custom };

    static TargetSizePreset discord10MB() { return TargetSizePreset(Kind::discord10MB, 0); }
    static TargetSizePreset whatsapp16MB() { return TargetSizePreset(Kind::whatsapp16MB, 0); }
    static TargetSizePreset email25MB() { return TargetSizePreset(Kind::email25MB, 0); }
    static TargetSizePreset custom(double megabytes) { return TargetSizePreset(Kind::custom, megabytes); }

    Kind kind() const noexcept { return kind_; }
    // The stored payload of a custom size, as given; 0 for the fixed presets.
    double customMegabytes() const noexcept { return customMegabytes_; }

    std::int64_t targetBytes() const noexcept;
    double megabytes() const noexcept;

    friend bool operator==(const TargetSizePreset& a, const TargetSizePreset& b) noexcept {
        return a.kind_ == b.kind_ && (a.kind_ != Kind::custom || a.customMegabytes_ == b.customMegabytes_);
    }

private:
    TargetSizePreset(Kind kind, double megabytes) : kind_(kind), customMegabytes_(megabytes) {}

    Kind kind_;
    double customMegabytes_;
};

} // namespace VideoCore

template <>
struct std::hash<VideoCore::TargetSizePreset> {
    std::size_t operator()(const VideoCore::TargetSizePreset& preset) const noexcept;
};
