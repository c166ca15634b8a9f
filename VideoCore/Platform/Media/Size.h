#pragma once

namespace VideoCore {

// A width and a height in pixels (not necessarily whole or positive once transformed).
struct Size {
    double width = 0;
    double height = 0;

    friend bool operator==(const Size&, const Size&) = default;
};

} // namespace VideoCore
