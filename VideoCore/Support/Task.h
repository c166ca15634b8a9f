#pragma once

#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace VideoCore {

// The task runtime's own cancellation error: thrown when a cancelled job is noticed between
// passes or attempts. Kept apart from VideoCompressionError::cancelled on purpose.
class TaskCancelledError : public std::exception {
public:
    const char* what() const noexcept override { return "The operation was cancelled."; }
};

// Cooperative cancellation shared between a caller and the work it started. Copies share state.
class CancellationToken {
public:
    using HandlerID = std::size_t;

    CancellationToken();

    void cancel() const;
    bool isCancelled() const noexcept;
    // Throws TaskCancelledError when cancelled.
    void checkCancellation() const;

    // Runs `handler` once when the token is cancelled, at once if it already is. The handler must
    // not call back into this token's registration functions.
    HandlerID addCancellationHandler(std::function<void()> handler) const;
    void removeCancellationHandler(HandlerID id) const;

private:
    struct State {
        std::atomic<bool> cancelled{false};
        std::mutex mutex;
        HandlerID nextID = 1;
        std::vector<std::pair<HandlerID, std::function<void()>>> handlers;
    };
    std::shared_ptr<State> state_;
};

// Registers a handler for the lifetime of a scope, the way a cancellation handler wraps an await.
class ScopedCancellationHandler {
public:
    ScopedCancellationHandler(const CancellationToken& token, std::function<void()> handler)
        : token_(token), id_(token.addCancellationHandler(std::move(handler))) {}
    ~ScopedCancellationHandler() { token_.removeCancellationHandler(id_); }
    ScopedCancellationHandler(const ScopedCancellationHandler&) = delete;
    ScopedCancellationHandler& operator=(const ScopedCancellationHandler&) = delete;

private:
    CancellationToken token_;
    CancellationToken::HandlerID id_;
};

using ProgressCallback = std::function<void(double)>;

} // namespace VideoCore
