#pragma once

namespace VideoCore {

// The engine states a lossy quality as 0 (smallest) to 1 (best); each encoder library has a scale
// of its own. These are the conversions every encoder shares.

// `quality` held to 0 ... 1; a value that is not a number counts as 0.
double boundedLossyQuality(double quality) noexcept;

// The JPEG quality level (1 ... 100) for a lossy quality: lround(quality x 100), held to 1 ... 100.
int jpegQualityLevel(double quality) noexcept;

} // namespace VideoCore
