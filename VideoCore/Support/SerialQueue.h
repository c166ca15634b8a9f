#pragma once

#include <functional>
#include <memory>
#include <string>

namespace VideoCore {

// A serial dispatch queue: one worker thread of its own running blocks one at a time, in the
// order they were scheduled. Blocks still waiting when the queue is destroyed are dropped.
class SerialQueue {
public:
    explicit SerialQueue(std::string label);
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& label() const noexcept { return label_; }

    // Schedules a block; callable from any thread, the queue's own included.
    void async(std::function<void()> block);

    // True on the queue's worker thread.
    bool isCurrent() const noexcept;

private:
    struct State;
    std::string label_;
    std::shared_ptr<State> state_;
};

} // namespace VideoCore
