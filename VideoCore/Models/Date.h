#pragma once

#include <chrono>

namespace VideoCore {

// A point in time, as creation dates are read from and written to files.
using Date = std::chrono::system_clock::time_point;

} // namespace VideoCore
