#include "TamsioMac/Models/CumulativeStats.h"

#include <gtest/gtest.h>

using TamsioMac::CumulativeStats;
using TamsioMac::decodeCumulativeStats;

namespace {

constexpr char complete[] = R"({"totalFilesProcessed":7,"totalBytesSaved":9000000000,"totalVideosProcessed":3,)"
                            R"("totalImagesProcessed":2,"totalPDFsProcessed":1,"totalAudiosProcessed":1)";

QByteArray record(const char* tail) { return QByteArray(complete) + tail; }

TEST(CumulativeStatsCoding, RoundTripKeepsEveryCountExact) {
    const CumulativeStats stats{7, 9'007'199'254'740'993, 3, 2, 1, 1}; // 2^53 + 1: not a double
    EXPECT_EQ(decodeCumulativeStats(TamsioMac::encodeJSON(stats)), stats);
    EXPECT_EQ(decodeCumulativeStats(TamsioMac::encodeJSON(CumulativeStats{})), CumulativeStats{});
}

TEST(CumulativeStatsCoding, DecodesAWholeRecordOrNothing) {
    struct Case {
        const char* name;
        QByteArray json;
        bool decodes;
    };
    const Case cases[] = {
        {"complete", record("}"), true},
        {"extra key ignored", record(R"(,"totalSpinsSeen":"many"})"), true},
        {"whole number written with a fraction", R"({"totalFilesProcessed":7.0,"totalBytesSaved":1,)"
                                                  R"("totalVideosProcessed":3,"totalImagesProcessed":2,)"
                                                  R"("totalPDFsProcessed":1,"totalAudiosProcessed":1})",
         true},
        {"missing totalAudiosProcessed", R"({"totalFilesProcessed":7,"totalBytesSaved":1,"totalVideosProcessed":3,)"
                                         R"("totalImagesProcessed":2,"totalPDFsProcessed":1})",
         false},
        {"string count", record("}").replace("\"totalPDFsProcessed\":1", "\"totalPDFsProcessed\":\"1\""), false},
        {"null count", record("}").replace("\"totalPDFsProcessed\":1", "\"totalPDFsProcessed\":null"), false},
        {"boolean count", record("}").replace("\"totalPDFsProcessed\":1", "\"totalPDFsProcessed\":true"), false},
        {"fractional count", record("}").replace("\"totalPDFsProcessed\":1", "\"totalPDFsProcessed\":1.5"), false},
        {"beyond 64 bits", record("}").replace("\"totalPDFsProcessed\":1", "\"totalPDFsProcessed\":9223372036854775808"),
         false},
        {"truncated", record(""), false},
        {"corrupted bytes", QByteArray("\x89PNG\r\n\x1a\n", 8), false},
        {"array", "[1,2,3]", false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        const auto decoded = decodeCumulativeStats(c.json);
        EXPECT_EQ(decoded.has_value(), c.decodes) << c.name;
    }
    EXPECT_EQ(decodeCumulativeStats(record("}")), (CumulativeStats{7, 9'000'000'000, 3, 2, 1, 1}));
}

} // namespace
