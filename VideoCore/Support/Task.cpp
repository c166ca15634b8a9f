/*
 * Holds the cancellation state that every copy of a token shares. cancel sets the flag once under
 * the mutex and then runs the handlers it took, with the lock released. Registering either stores
 * the handler under a fresh ID or, if cancellation has already happened, runs it at once.
 */
#include "VideoCore/Support/Task.h"

#include <algorithm>

namespace VideoCore {

CancellationToken::CancellationToken() : state_(std::make_shared<State>()) {}

void CancellationToken::cancel() const {
    std::vector<std::pair<HandlerID, std::function<void()>>> handlers;
    {
        std::lock_guard lock(state_->mutex);
        // exchange makes any later cancel return here, so each stored handler runs at most once.
        if (state_->cancelled.exchange(true)) return;
        handlers.swap(state_->handlers);
    }
    for (auto& [id, handler] : handlers) handler();
}

bool CancellationToken::isCancelled() const noexcept { return state_->cancelled.load(); }

void CancellationToken::checkCancellation() const {
    if (isCancelled()) throw TaskCancelledError();
}

CancellationToken::HandlerID CancellationToken::addCancellationHandler(std::function<void()> handler) const {
    {
        std::lock_guard lock(state_->mutex);
        if (!state_->cancelled.load()) {
            HandlerID id = state_->nextID++;
            state_->handlers.emplace_back(id, std::move(handler));
            return id;
        }
    }
    // Already cancelled: the handler runs here, outside the lock, and ID 0 comes back; stored IDs
    // start at 1, so removing 0 erases nothing.
    handler();
    return 0;
}

void CancellationToken::removeCancellationHandler(HandlerID id) const {
    std::lock_guard lock(state_->mutex);
    std::erase_if(state_->handlers, [id](const auto& entry) { return entry.first == id; });
}

} // namespace VideoCore
