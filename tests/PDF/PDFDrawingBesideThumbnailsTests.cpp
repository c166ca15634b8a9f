// A PDF job starts while this process draws a PDF's thumbnail, as the app does for a dropped
// document: the job's drawing process is a copy of this one, and must not start holding a lock
// of the text libraries that the thumbnail's drawing held at that instant.
#include "VideoCore/PDF/PDFCompressor.h"
#include "VideoCore/Thumbnail/MediaThumbnailer.h"
#include "Fixtures/PDFFixtures.h"
#include "Fixtures/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

namespace {

using namespace VideoCore;

TEST(PDFDrawingBesideThumbnails, EveryPageIsDrawnInTimeWhileThumbnailsAreDrawn) {
    TamsioTest::TemporaryFolder folder;
    const std::filesystem::path source = folder / "deck.pdf";
    TamsioTest::writeDrawnPDF(source, {TamsioTest::PDFFixturePage{612, 792, false}});
    std::atomic<bool> done = false;
    std::thread thumbnails([&] {
        while (!done) MediaThumbnailer::makePDFThumbnail(source, 640);
    });
    PDFCompressor compressor;
    // A copy that waits for a lock nobody will give back runs out of time.
    compressor.pageTimeLimit = std::chrono::seconds(10);
    for (int job = 0; job < 16; ++job) {
        try {
            const auto result =
                compressor.compress(source, PDFCompressionRequest(PDFCompressionPreset::balanced, std::nullopt, false));
            std::filesystem::remove(result.outputURL);
        } catch (const std::exception& error) {
            ADD_FAILURE() << "job " << job << ": " << error.what();
            break;
        }
    }
    done = true;
    thumbnails.join();
}

} // namespace
