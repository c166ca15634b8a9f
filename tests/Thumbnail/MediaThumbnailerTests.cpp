/*
 * Tests the three MediaThumbnailer entry points (image, PDF, video) and its frame-time rule. Each
 * test builds source files in a TemporaryFolder through fixture helpers that run external tools
 * such as ffmpeg and qpdf. It then calls a thumbnailer with a largest side in pixels and checks
 * the returned RGBA image's size and a few sampled pixels. Case tables run under SCOPED_TRACE so
 * that a failure names its case, and a file that cannot be thumbnailed shows up as an empty
 * optional.
 */
#include "Fixtures/AudioFixtures.h"
#include "Fixtures/ImageFixtures.h"
#include "Fixtures/PDFFixtures.h"
#include "Fixtures/Process.h"
#include "Fixtures/TemporaryFolder.h"
#include "Fixtures/TranscodeFixtures.h"
#include "Fixtures/VideoFixtures.h"
#include "VideoCore/Thumbnail/MediaThumbnailer.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>

using namespace VideoCore;
using namespace TamsioTest;

namespace {

// Reads the channel bytes of pixel (x, y) from the row-major buffer, where pixel (10, 10) of a
// 200-wide image starts 10*200+10 pixels in. There is no bounds check, so callers keep x below
// width and y below height.
std::array<int, 4> pixel(const RGBAImage& image, int x, int y) {
    const std::uint8_t* p = image.pixels.data() + (std::size_t(y) * image.width + x) * RGBAImage::bytesPerPixel;
    return {p[0], p[1], p[2], p[3]};
}

// The loose thresholds let scaled and lossily compressed red still count as red. Alpha is ignored.
bool isRed(const std::array<int, 4>& p) { return p[0] > 180 && p[1] < 80 && p[2] < 80; }

// make writes the source file into the folder, thumbnail is one of the entry points, and width and
// height are the expected output size.
struct SizeCase {
    const char* name;
    std::function<std::filesystem::path(const TemporaryFolder&)> make;
    std::function<std::optional<RGBAImage>(const std::filesystem::path&, int)> thumbnail;
    int maxPixelSize;
    int width, height;
};

TEST(MediaThumbnailer, EachKindGivesAPictureOfTheAskedSize) {
    TemporaryFolder folder;
    auto image = MediaThumbnailer::makeImageThumbnail;
    auto pdf = MediaThumbnailer::makePDFThumbnail;
    auto video = MediaThumbnailer::makeVideoThumbnail;
    auto jpeg = [](const TemporaryFolder& f) { return makeJPEG(f / "photo.jpg", {{640, 480}}); };
    auto h264 = [](const TemporaryFolder& f) { return makeVideo(f / "clip.mov"); };
    // The longest side is scaled to maxPixelSize with the aspect kept, so 640x480 at 200 gives
    // 200x150. An image is never enlarged, so 1000 still gives 640x480. The 612x792-point letter
    // page at 640 gives 640*612/792 = 494.5, rounded to 495. The 320x180 HEVC clip at 200 gives
    // 112.5, rounded to 113.
    const std::vector<SizeCase> cases = {
        {"JPEG", jpeg, image, 200, 200, 150},
        {"JPEG at its own size", jpeg, image, 640, 640, 480},
        {"JPEG never enlarged", jpeg, image, 1000, 640, 480},
        {"HEIC", [&](const TemporaryFolder& f) { return convertImage(jpeg(f), f / "photo.heic"); }, image, 320, 320, 240},
        {"16-bit translucent PNG",
         [](const TemporaryFolder& f) {
             return makePNG(f / "alpha.png", {{300, 200}, PNGAlpha::translucentPatch, 16});
         },
         image, 150, 150, 100},
        {"WebP", [&](const TemporaryFolder& f) { return convertImage(jpeg(f), f / "photo.webp"); }, image, 64, 64, 48},
        {"PDF letter page",
         [](const TemporaryFolder& f) {
             // The second page does not change the size, because only the first page is drawn.
             writeDrawnPDF(f / "doc.pdf", {PDFFixturePage{}, PDFFixturePage{}});
             return f / "doc.pdf";
         },
         pdf, 640, 495, 640},
        {"H.264", h264, video, 160, 160, 90},
        {"H.264 at its own size", h264, video, 320, 320, 180},
        {"HEVC",
         [](const TemporaryFolder& f) {
             VideoFixture fixture;
             fixture.codec = "libx265";
             fixture.tag = "hvc1";
             return makeVideo(f / "clip.mp4", fixture);
         },
         video, 200, 200, 113},
    };
    // make runs once per case, so the JPEG cases rewrite the same photo.jpg, and the HEIC and WebP
    // cases convert a fresh copy of it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto thumbnail = c.thumbnail(c.make(folder), c.maxPixelSize);
        ASSERT_TRUE(thumbnail);
        EXPECT_EQ(thumbnail->width, c.width);
        EXPECT_EQ(thumbnail->height, c.height);
        // The buffer is tightly packed at four bytes per pixel, with no row padding.
        EXPECT_EQ(thumbnail->pixels.size(), std::size_t(c.width) * c.height * 4);
    }
}

TEST(MediaThumbnailer, KeepsTheImagesColoursAndTransparency) {
    TemporaryFolder folder;
    // Asking for the full 300 pixels avoids scaling, which would blur the patch edge. The
    // tolerance of 2 allows for narrowing 16-bit samples to 8 bits.
    auto translucent = MediaThumbnailer::makeImageThumbnail(
        makePNG(folder / "alpha.png", {{300, 200}, PNGAlpha::translucentPatch, 16}), 300);
    ASSERT_TRUE(translucent);
    // The patch (alpha 100 of 255) sits near the top-left corner; the rest is opaque.
    EXPECT_NEAR(pixel(*translucent, 20, 20)[3], 100, 2);
    EXPECT_EQ(pixel(*translucent, 250, 150)[3], 255);

    // Red stays red: a swapped byte order would give blue.
    auto photo = MediaThumbnailer::makeImageThumbnail(makeJPEG(folder / "red.jpg", {{400, 300, false, true}}), 200);
    ASSERT_TRUE(photo);
    EXPECT_TRUE(isRed(pixel(*photo, 10, 10)));
    EXPECT_FALSE(isRed(pixel(*photo, 190, 140)));
}

TEST(MediaThumbnailer, ImagesAndVideosComeOutAsTheViewerSawThem) {
    TemporaryFolder folder;
    auto photo = MediaThumbnailer::makeImageThumbnail(
        makeJPEG(folder / "turned.jpg", {{400, 200, false, true}, 6}), 200);
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->width, 100);
    EXPECT_EQ(photo->height, 200);
    // Orientation 6 turns the stored top-left corner to the top right.
    EXPECT_TRUE(isRed(pixel(*photo, 90, 10)));
    EXPECT_FALSE(isRed(pixel(*photo, 10, 10)));

    struct Case {
        int rotation;
        int width, height;
        bool redTopLeft, redTopRight, redBottomLeft, redBottomRight;
    };
    // Turns of 90 and 270 swap the 320x180 frame to 180x320. The red marker ends at the bottom
    // left for 90, the top right for 270 and the bottom right for 180.
    const std::vector<Case> cases = {
        // A rotate tag of 90 shows the stored picture turned a quarter counter-clockwise.
        {90, 180, 320, false, false, true, false},
        {270, 180, 320, false, true, false, false},
        {180, 320, 180, false, false, false, true},
        {0, 320, 180, true, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rotation);
        auto thumbnail = MediaThumbnailer::makeVideoThumbnail(
            makeOrientationMarkerVideo(folder / (std::to_string(c.rotation) + ".mov"), c.rotation), 320);
        ASSERT_TRUE(thumbnail);
        ASSERT_EQ(thumbnail->width, c.width);
        ASSERT_EQ(thumbnail->height, c.height);
        // Sampling 10 pixels in from each edge keeps the checks clear of scaling blur along the
        // borders.
        int right = c.width - 10, bottom = c.height - 10;
        EXPECT_EQ(isRed(pixel(*thumbnail, 10, 10)), c.redTopLeft);
        EXPECT_EQ(isRed(pixel(*thumbnail, right, 10)), c.redTopRight);
        EXPECT_EQ(isRed(pixel(*thumbnail, 10, bottom)), c.redBottomLeft);
        EXPECT_EQ(isRed(pixel(*thumbnail, right, bottom)), c.redBottomRight);
    }
}

TEST(MediaThumbnailer, PDFShowsItsFirstPageUprightOnWhite) {
    TemporaryFolder folder;
    PDFRawPage page;
    page.content = "1 0 0 rg 0 0 306 396 re f"; // the bottom-left quarter red
    auto first = folder / "quarter.pdf";
    writeRawPDF(first, page);
    auto thumbnail = MediaThumbnailer::makePDFThumbnail(first, 200);
    ASSERT_TRUE(thumbnail);
    // The 612x792-point page at 200 gives 200*612/792 = 154.5, rounded to 155.
    ASSERT_EQ(thumbnail->width, 155);
    ASSERT_EQ(thumbnail->height, 200);
    // PDF y runs upward from the bottom, so the bottom-left quarter appears near the image's
    // bottom row.
    EXPECT_TRUE(isRed(pixel(*thumbnail, 10, 190)));
    // Unpainted page area comes out opaque white, not transparent.
    EXPECT_EQ(pixel(*thumbnail, 145, 10), (std::array<int, 4>{255, 255, 255, 255}));

    // A small page is drawn up to the asked size: it is drawn, not decoded.
    page.mediaBox = {0, 0, 100, 50};
    page.content = "0 0 1 rg 0 0 100 50 re f";
    auto small = folder / "small.pdf";
    writeRawPDF(small, page);
    // Unlike an image, the 100x50 page is scaled up to 400x200.
    thumbnail = MediaThumbnailer::makePDFThumbnail(small, 400);
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->width, 400);
    EXPECT_EQ(thumbnail->height, 200);
    auto blue = pixel(*thumbnail, 200, 100);
    EXPECT_TRUE(blue[0] < 30 && blue[1] < 30 && blue[2] > 220);
}

// A recording whose brightness rises with time, so a frame tells when it was shown: Y' = 16 + 100 t
// with a single key frame at the start, losslessly coded.
std::filesystem::path makeBrightnessRamp(const std::filesystem::path& path, double seconds, bool streamed = false) {
    // The -qp 0 setting makes the coding lossless, so the decoded luma matches the formula. A GOP
    // of 1000 leaves only the first frame as a key frame, so reaching a later time means decoding
    // forward from the start.
    std::vector<std::string> argv{"ffmpeg", "-v", "error", "-y", "-nostdin", "-f", "lavfi", "-i",
                                  "color=c=black:size=64x64:rate=30:duration=" + std::to_string(seconds) +
                                      ",format=yuv420p,geq=lum='16+100*T':cb=128:cr=128",
                                  "-c:v", "libx264", "-preset", "ultrafast", "-qp", "0", "-g", "1000"};
    // Matroska written to a pipe and then saved gives the file without a stated duration, which is
    // the case for "no stated duration".
    if (streamed) {
        argv.insert(argv.end(), {"-f", "matroska", "-"});
        writeFile(path, runTool(argv).out);
    } else {
        argv.push_back(path.string());
        runTool(argv);
    }
    return path;
}

TEST(MediaThumbnailer, VideoFrameComesFromFifteenPercentInButNoLaterThanSixTenths) {
    struct Case {
        const char* name;
        double durationSeconds;
        bool streamed;
        double frameSeconds;
    };
    // The frame time is 15% of the duration, capped at 0.6 s: 1 s gives 0.15, 2 s gives 0.3, and 6
    // s gives 0.9, capped to 0.6. An unknown duration gives 0.
    const std::vector<Case> cases = {
        {"one second", 1, false, 0.15},
        {"two seconds", 2, false, 0.3},
        {"exactly four seconds", 4, false, 0.6},
        {"six seconds", 6, false, 0.6},
        {"no stated duration", 2, true, 0},
    };
    TemporaryFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto clip = makeBrightnessRamp(folder / (std::string(c.name) + (c.streamed ? ".mkv" : ".mp4")),
                                       c.durationSeconds, c.streamed);
        auto thumbnail = MediaThumbnailer::makeVideoThumbnail(clip, 64);
        ASSERT_TRUE(thumbnail);
        // The first frame at or after the time: within one frame (1/30 s) after it.
        double grey = pixel(*thumbnail, 32, 32)[0];
        double earliest = 100 * c.frameSeconds * 255 / 219;
        double latest = 100 * (c.frameSeconds + 1.0 / 30) * 255 / 219;
        EXPECT_GE(grey, earliest - 2);
        EXPECT_LE(grey, latest + 2);
    }
}

TEST(MediaThumbnailer, VideoFrameTimeRule) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // NaN, negative and zero durations all give 0. 3.99 gives 3.99*0.15 = 0.5985. 4 and above,
    // including infinity, are capped at 0.6.
    const std::vector<std::pair<double, double>> cases = {
        {nan, 0}, {-3, 0}, {0, 0}, {1, 0.15}, {3.99, 0.5985}, {4, 0.6}, {4.01, 0.6}, {infinity, 0.6},
    };
    for (const auto& [duration, seconds] : cases) EXPECT_DOUBLE_EQ(MediaThumbnailer::videoFrameSeconds(duration), seconds) << duration;
}

TEST(MediaThumbnailer, GivesNothingForSoundAndForFilesItCannotRead) {
    TemporaryFolder folder;
    auto mp3 = folder / "song.mp3";
    // A file with sound only, fed to all three entry points.
    makeWithFFmpeg(mp3, {"-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-c:a", "libmp3lame"});
    // The attached cover picture must not be taken for a video stream.
    VideoFixture withCover;
    withCover.video = false;
    withCover.audioChannels = 2;
    withCover.coverArt = true;
    auto m4a = makeVideo(folder / "album.m4a", withCover);
    auto emptyPDF = folder / "empty.pdf";
    // A well-formed PDF that has no pages.
    runTool({"qpdf", "--empty", emptyPDF.string()});
    auto text = folder / "notes.pdf";
    writeFile(text, "not a document\n");
    auto video = makeVideo(folder / "clip.mov");
    auto cutVideo = makeTruncatedCopy(video, folder / "cut.mov", 2000);
    auto jpeg = makeJPEG(folder / "photo.jpg", {{640, 480}});

    struct Case {
        const char* name;
        std::function<std::optional<RGBAImage>(const std::filesystem::path&, int)> thumbnail;
        std::filesystem::path file;
        // The default of 128 leaves only the size cases setting it, where 0 must give nothing
        // rather than an empty image.
        int maxPixelSize = 128;
    };
    const std::vector<Case> cases = {
        {"MP3 as an image", MediaThumbnailer::makeImageThumbnail, mp3},
        {"MP3 as a video", MediaThumbnailer::makeVideoThumbnail, mp3},
        {"MP3 as a PDF", MediaThumbnailer::makePDFThumbnail, mp3},
        {"cover art is not a video", MediaThumbnailer::makeVideoThumbnail, m4a},
        {"PDF without pages", MediaThumbnailer::makePDFThumbnail, emptyPDF},
        {"text named .pdf", MediaThumbnailer::makePDFThumbnail, text},
        {"video cut short", MediaThumbnailer::makeVideoThumbnail, cutVideo},
        {"missing file", MediaThumbnailer::makeVideoThumbnail, folder / "gone.mov"},
        {"missing image", MediaThumbnailer::makeImageThumbnail, folder / "gone.jpg"},
        {"a folder", MediaThumbnailer::makePDFThumbnail, folder.path()},
        {"no size asked", MediaThumbnailer::makeImageThumbnail, jpeg, 0},
        {"no size asked of a video", MediaThumbnailer::makeVideoThumbnail, video, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.thumbnail(c.file, c.maxPixelSize));
    }
}

} // namespace
