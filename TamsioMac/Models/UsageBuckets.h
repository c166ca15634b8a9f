#pragma once

#include <QString>

#include <cstdint>

namespace TamsioMac {

// Coarse labels that keep exact sizes out of usage events: "<1MB", "1-10MB", "10-50MB",
// "50-200MB", "200MB+" (decimal megabytes), and "0%", "0-20%", "20-50%", "50-80%", "80%+".
QString sizeBucketMB(std::int64_t bytes);
QString savedPercentBucket(std::int64_t original, std::int64_t compressed);

} // namespace TamsioMac
