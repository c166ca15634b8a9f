#pragma once

#include <cstddef>
#include <memory>

namespace VideoCore {

// Encoded image bytes as the encoder produced them, owned without a copy (the library's own
// allocation, released with it).
class VipsImageBuffer {
public:
    VipsImageBuffer() = default;
    // Takes ownership of a GLib allocation of `size` bytes.
    VipsImageBuffer(void* data, std::size_t size) : data_(data), size_(size) {}

    const unsigned char* data() const noexcept { return static_cast<const unsigned char*>(data_.get()); }
    std::size_t size() const noexcept { return size_; }

private:
    struct Free {
        void operator()(void* memory) const noexcept;
    };
    std::unique_ptr<void, Free> data_;
    std::size_t size_ = 0;
};

} // namespace VideoCore
