/*
 * Checks CumulativeStats JSON coding and recordCompletion. Encoding and decoding must round-trip
 * every count exactly. Decoding yields a full record only when all six counts are present as whole
 * numbers that fit 64 bits, and nothing otherwise. A completion adds to the counts without ever
 * passing the largest 64-bit value.
 */
#include "TamsioMac/Models/CumulativeStats.h"

#include <gtest/gtest.h>

#include <limits>

using TamsioMac::CumulativeStats;
using TamsioMac::decodeCumulativeStats;
using TamsioMac::MediaKind;

namespace {

// The record is left without its closing brace so each case adds its own ending; an empty ending
// leaves the JSON truncated.
constexpr char complete[] = R"({"totalFilesProcessed":7,"totalBytesSaved":9000000000,"totalVideosProcessed":3,)"
                            R"("totalImagesProcessed":2,"totalPDFsProcessed":1,"totalAudiosProcessed":1)";

// Appends `tail` to the complete record's text, such as "}" to close it or a further key.
QByteArray record(const char* tail) { return QByteArray(complete) + tail; }

TEST(CumulativeStatsCoding, RoundTripKeepsEveryCountExact) {
    // A double cannot hold 2^53 + 1 exactly, so an equal result shows the count was never narrowed
    // to a double.
    const CumulativeStats stats{7, 9'007'199'254'740'993, 3, 2, 1, 1}; // 2^53 + 1: not a double
    EXPECT_EQ(decodeCumulativeStats(TamsioMac::encodeJSON(stats)), stats);
    // The default record, all zeros, must round-trip as well.
    EXPECT_EQ(decodeCumulativeStats(TamsioMac::encodeJSON(CumulativeStats{})), CumulativeStats{});
}

TEST(CumulativeStatsCoding, DecodesAWholeRecordOrNothing) {
    struct Case {
        const char* name;
        QByteArray json;
        bool decodes;
    };
    // Accepted: extra keys and 7.0 as a whole number. Rejected: a missing key, strings, null,
    // booleans, 1.5, and 9223372036854775808, one past the largest 64-bit value. Truncated,
    // non-JSON, array and empty input are rejected too.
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
    // The initializer order matches the keys: files, bytes saved, videos, images, PDFs, audios.
    EXPECT_EQ(decodeCumulativeStats(record("}")), (CumulativeStats{7, 9'000'000'000, 3, 2, 1, 1}));
}

// A stored record can hold any count, so one more job must never wrap a count to negative.
TEST(CumulativeStatsCompletion, CountsSaturateAtTheLargestValue) {
    constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
    struct Case {
        const char* name;
        CumulativeStats before;
        MediaKind kind;
        std::int64_t savedBytes;
        CumulativeStats after;
    };
    // A completion adds one file, one to its media kind, and the saved bytes. Each sum stops at
    // the largest value; for example, largest − 1 plus 329,329 bytes stays at the largest.
    const Case cases[] = {
        {"files one below the largest", {largest - 1, 0, 0, 0, 0, 0}, MediaKind::image, 0, {largest, 0, 0, 1, 0, 0}},
        {"files at the largest", {largest, 0, 0, 0, 0, 0}, MediaKind::image, 0, {largest, 0, 0, 1, 0, 0}},
        {"bytes one below the largest, one saved", {1, largest - 1, 0, 1, 0, 0}, MediaKind::image, 1,
         {2, largest, 0, 2, 0, 0}},
        {"bytes one below the largest, a photo saved", {1, largest - 1, 0, 1, 0, 0}, MediaKind::image, 329'329,
         {2, largest, 0, 2, 0, 0}},
        {"bytes at the largest", {1, largest, 0, 1, 0, 0}, MediaKind::image, 1, {2, largest, 0, 2, 0, 0}},
        {"bytes at the largest, nothing saved", {1, largest, 0, 1, 0, 0}, MediaKind::image, 0,
         {2, largest, 0, 2, 0, 0}},
        {"videos one below the largest", {0, 0, largest - 1, 0, 0, 0}, MediaKind::video, 0, {1, 0, largest, 0, 0, 0}},
        {"videos at the largest", {0, 0, largest, 0, 0, 0}, MediaKind::video, 0, {1, 0, largest, 0, 0, 0}},
        {"images at the largest", {0, 0, 0, largest, 0, 0}, MediaKind::image, 0, {1, 0, 0, largest, 0, 0}},
        {"PDFs one below the largest", {0, 0, 0, 0, largest - 1, 0}, MediaKind::pdf, 0, {1, 0, 0, 0, largest, 0}},
        {"PDFs at the largest", {0, 0, 0, 0, largest, 0}, MediaKind::pdf, 0, {1, 0, 0, 0, largest, 0}},
        {"audio one below the largest", {0, 0, 0, 0, 0, largest - 1}, MediaKind::audio, 0, {1, 0, 0, 0, 0, largest}},
        {"audio at the largest", {0, 0, 0, 0, 0, largest}, MediaKind::audio, 0, {1, 0, 0, 0, 0, largest}},
        {"a larger output saves nothing", {4, 5, 0, 4, 0, 0}, MediaKind::image, -100, {5, 5, 0, 5, 0, 0}},
    };
    for (const auto& c : cases) {
        // Works on a copy so each case starts from its own before state.
        CumulativeStats stats = c.before;
        stats.recordCompletion(c.kind, c.savedBytes);
        EXPECT_EQ(stats, c.after) << c.name;
    }
}

} // namespace
