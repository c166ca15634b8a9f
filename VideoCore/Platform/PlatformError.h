#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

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

// How an operation meets the platform: it runs `work` and returns what that returns, and a
// PlatformError from it leaves as the operation's own error, `asOperationError(error)`.
template <typename Work, typename AsOperationError>
decltype(auto) translatingPlatformErrors(Work&& work, AsOperationError&& asOperationError) {
    try {
        return std::forward<Work>(work)();
    } catch (const PlatformError& error) {
        throw std::forward<AsOperationError>(asOperationError)(error);
    }
}

} // namespace VideoCore
