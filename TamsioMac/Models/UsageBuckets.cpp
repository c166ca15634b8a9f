#include "TamsioMac/Models/UsageBuckets.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <limits>

namespace TamsioMac {
namespace {

struct Bucket {
    double below;
    const char* label;
};

constexpr double unbounded = std::numeric_limits<double>::infinity();

// The label of the first bucket whose bound lies above the value; the last one is unbounded.
QString bucketLabel(double value, std::initializer_list<Bucket> buckets) {
    for (const Bucket& bucket : buckets)
        if (value < bucket.below) return QString::fromLatin1(bucket.label);
    return QString::fromLatin1(std::prev(buckets.end())->label);
}

} // namespace

QString sizeBucketMB(std::int64_t bytes) {
    const double megabytes = static_cast<double>(bytes) / 1'000'000.0;
    return bucketLabel(megabytes, {{1, "<1MB"}, {10, "1-10MB"}, {50, "10-50MB"}, {200, "50-200MB"}, {unbounded, "200MB+"}});
}

QString savedPercentBucket(std::int64_t original, std::int64_t compressed) {
    if (original <= 0) return QStringLiteral("0%");
    // A negative output size reads as nothing left, which also keeps the subtraction in range.
    const std::int64_t saved = original - std::clamp<std::int64_t>(compressed, 0, original);
    // Multiplying first keeps whole percentages exact at the bucket edges.
    const double percent = static_cast<double>(saved) * 100.0 / static_cast<double>(original);
    return bucketLabel(percent, {{20, "0-20%"}, {50, "20-50%"}, {80, "50-80%"}, {unbounded, "80%+"}});
}

} // namespace TamsioMac
