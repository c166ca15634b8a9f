/*
 * Checks the file-style byte count text and whole-folder path containment against fixed cases;
 * each case is checked on its own and reported with its input.
 */
#include "TamsioMac/App/PathContainment.h"
#include "TamsioMac/Models/ByteCountFormat.h"

#include <gtest/gtest.h>

namespace {

using namespace TamsioMac;

TEST(ByteCountFormat, FileStyleDecimalUnitsKBToGB) {
    struct Case {
        std::int64_t bytes;
        const char* text;
    };
    // Rounding is to the nearest unit: 1,499 bytes give 1 KB and 1,500 give 2 KB. 999,500 bytes
    // reach 1 MB instead of 1,000 KB. Negative counts read as Zero KB.
    const Case cases[] = {
        {-5, "Zero KB"},          {0, "Zero KB"},        {1, "1 KB"},            {999, "1 KB"},
        {1'499, "1 KB"},          {1'500, "2 KB"},       {999'499, "999 KB"},    {999'500, "1 MB"},
        {6'250'000, "6.3 MB"},    {10'000'000, "10 MB"}, {999'949'999, "999.9 MB"}, {999'950'000, "1 GB"},
        {1'234'567'890, "1.23 GB"}, {1'234'567'890'123, "1,234.57 GB"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatFileByteCount(c.bytes), QString::fromUtf8(c.text)) << c.bytes;
}

TEST(PathContainment, ComparesWholeFolderNames) {
    EXPECT_TRUE(isInsideFolder("/var/x/y", "/var/x"));
    EXPECT_TRUE(isInsideFolder("/var/x", "/var/x/"));
    // /var/xy starts with the text /var/x but is a different folder, so only whole names count.
    EXPECT_FALSE(isInsideFolder("/var/xy/z", "/var/x"));
    EXPECT_FALSE(isInsideFolder("/var", "/var/x"));
    EXPECT_FALSE(isInsideFolder("", "/var/x"));
    EXPECT_FALSE(isInsideFolder("/var/x", "")) << "an unknown folder holds nothing";
}

} // namespace
