#pragma once

#include <stdexcept>
#include <string>

namespace VideoCore {

// A failure reported by one of the media libraries, wrapped once at the platform layer's edge.
// what() is the library's own description (av_strerror, vips, poppler, qpdf or errno text).
class PlatformError : public std::runtime_error {
public:
    PlatformError(std::string description, std::string domain, int code)
        : std::runtime_error(std::move(description)), domain_(std::move(domain)), code_(code) {}

    const std::string& domain() const noexcept { return domain_; }
    int code() const noexcept { return code_; }

private:
    std::string domain_;
    int code_;
};

} // namespace VideoCore
