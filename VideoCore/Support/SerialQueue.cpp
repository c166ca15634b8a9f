#include "VideoCore/Support/SerialQueue.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace VideoCore {

// The worker shares this state, so a queue destroyed from one of its own blocks can let the
// worker finish on its own instead of joining itself.
struct SerialQueue::State {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> blocks;
    bool stopping = false;
    std::thread worker;
};

SerialQueue::SerialQueue(std::string label) : label_(std::move(label)), state_(std::make_shared<State>()) {
    state_->worker = std::thread([state = state_] {
        std::unique_lock lock(state->mutex);
        for (;;) {
            state->wake.wait(lock, [&] { return state->stopping || !state->blocks.empty(); });
            if (state->stopping) return;
            auto block = std::move(state->blocks.front());
            state->blocks.pop_front();
            lock.unlock();
            block();
            block = nullptr; // release what the block captured before waiting again
            lock.lock();
        }
    });
}

SerialQueue::~SerialQueue() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        dropped.swap(state_->blocks);
    }
    state_->wake.notify_all();
    if (isCurrent())
        state_->worker.detach();
    else
        state_->worker.join();
}

void SerialQueue::async(std::function<void()> block) {
    {
        std::lock_guard lock(state_->mutex);
        if (state_->stopping) return;
        state_->blocks.push_back(std::move(block));
    }
    state_->wake.notify_one();
}

bool SerialQueue::isCurrent() const noexcept { return std::this_thread::get_id() == state_->worker.get_id(); }

} // namespace VideoCore
