#pragma once

#include "VideoCore/Support/NumberFormat.h"

#include <cstdint>
#include <exception>
#include <string>
#include <utility>

namespace VideoCore {

// What the image, PDF and audio compressors' errors hold alike: a case of the kind's own, the
// English message that what() gives, and the detail or the two sizes some cases carry. Each kind
// derives its own error type with its own cases, factories and texts.
template <typename CaseType>
class CompressionErrorBase : public std::exception {
public:
    using Case = CaseType;

    Case errorCase() const noexcept { return case_; }
    const std::string& detail() const noexcept { return detail_; }
    std::int64_t originalBytes() const noexcept { return originalBytes_; }
    std::int64_t compressedBytes() const noexcept { return compressedBytes_; }

    const std::string& errorDescription() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

    friend bool operator==(const CompressionErrorBase& a, const CompressionErrorBase& b) noexcept {
        return a.case_ == b.case_ && a.detail_ == b.detail_ && a.originalBytes_ == b.originalBytes_ &&
               a.compressedBytes_ == b.compressedBytes_;
    }

protected:
    CompressionErrorBase(Case errorCase, std::string message, std::string detail = {}, std::int64_t originalBytes = 0,
                         std::int64_t compressedBytes = 0)
        : case_(errorCase), detail_(std::move(detail)), originalBytes_(originalBytes),
          compressedBytes_(compressedBytes), message_(std::move(message)) {}

    // "(400 KB → 410 KB)": both sizes in `unitBytes` with `places` decimals, then the unit's name.
    static std::string sizeChangeText(std::int64_t originalBytes, std::int64_t compressedBytes, double unitBytes,
                                      int places, const std::string& unitName) {
        // Appended piece by piece: g++ 12 at -O3 misreads "(" + string as an overlapping copy.
        std::string text = "(";
        text += formatFixed(static_cast<double>(originalBytes) / unitBytes, places);
        text += " " + unitName + " \u2192 ";
        text += formatFixed(static_cast<double>(compressedBytes) / unitBytes, places);
        text += " " + unitName + ")";
        return text;
    }

private:
    Case case_;
    std::string detail_;
    std::int64_t originalBytes_;
    std::int64_t compressedBytes_;
    std::string message_;
};

} // namespace VideoCore
