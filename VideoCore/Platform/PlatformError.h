#pragma once

#include <memory>
#include <stdexcept>
#include <string>

namespace VideoCore {

// A failure reported by one of the media libraries, wrapped once at the platform layer's edge.
// what() is the library's own description (av_strerror, vips, poppler, qpdf or errno text); an
// error may carry the lower-level error that caused it.
class PlatformError : public std::runtime_error {
public:
    PlatformError(std::string description, std::string domain, int code,
                  std::shared_ptr<const PlatformError> underlying = nullptr)
        : std::runtime_error(std::move(description)), domain_(std::move(domain)), code_(code),
          underlying_(std::move(underlying)) {}

    const std::string& domain() const noexcept { return domain_; }
    int code() const noexcept { return code_; }
    const PlatformError* underlying() const noexcept { return underlying_.get(); }

private:
    std::string domain_;
    int code_;
    std::shared_ptr<const PlatformError> underlying_;
};

} // namespace VideoCore
