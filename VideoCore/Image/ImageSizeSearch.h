#pragma once

#include <cstdint>
#include <optional>
#include <utility>

namespace VideoCore {

// The lossy-quality search for an image size target. The first encoding is at the preset's
// quality; when it does not fit, exactly five bisection steps between 0.2 and the preset's quality
// follow. The result is the fitting encoding of the highest quality, or, when none fits, the
// smallest one (a target that cannot be met is no error). At most six encodings, and at most two
// of them held at a time.
class ImageSizeSearch {
public:
    static constexpr double lowestQuality = 0.2;
    static constexpr int iterations = 5;

    // `encode(quality)` returns an encoding; `byteCount(encoding)` its size. Errors of `encode`
    // pass through.
    template <typename Encode, typename ByteCount>
    static auto run(double presetQuality, std::int64_t targetBytes, Encode&& encode, ByteCount&& byteCount) {
        using Encoding = decltype(encode(presetQuality));
        Encoding first = encode(presetQuality);
        if (byteCount(first) <= targetBytes) return first;

        // The bisection only raises `low` after a fit, so each later fit has a higher quality
        // than the one it replaces.
        std::optional<Encoding> bestFit;
        Encoding smallest = std::move(first);
        double low = lowestQuality;
        double high = presetQuality;
        for (int i = 0; i < iterations; ++i) {
            double middle = (low + high) * 0.5;
            Encoding candidate = encode(middle);
            if (byteCount(candidate) > targetBytes) {
                high = middle;
                if (!bestFit && byteCount(candidate) < byteCount(smallest)) smallest = std::move(candidate);
            } else {
                low = middle;
                bestFit = std::move(candidate);
            }
        }
        return bestFit ? std::move(*bestFit) : std::move(smallest);
    }
};

} // namespace VideoCore
