#pragma once

#include <cstddef>
#include <memory>

namespace VideoCore {

// The bytes of one encoded JPEG image, owned as the encoder allocated them (no copy).
class JPEGData {
public:
    JPEGData(unsigned char* bytes, std::size_t size) noexcept : bytes_(bytes), size_(size) {}

    const unsigned char* data() const noexcept { return bytes_.get(); }
    std::size_t size() const noexcept { return size_; }

private:
    struct Free {
        void operator()(unsigned char* bytes) const noexcept;
    };
    std::unique_ptr<unsigned char, Free> bytes_;
    std::size_t size_;
};

} // namespace VideoCore
