/*
 * Tests the PDF compressor end to end with external command-line tools. Pages are rasterised to
 * one JPEG each at a preset resolution, reported sizes must match the files, and text, fonts and
 * document information disappear. Further tests cover size targets, the reject rule, page boxes,
 * bad input, unreadable pages, failing writes and slow pages. Each test writes a fixture PDF into
 * its own temporary folder, runs compress and inspects the output with pdfimages, pdfinfo,
 * pdftotext, pdffonts or qpdf. Outputs are removed by OutputCleanup or by hand, and failure tests
 * check that outputsLeftFor finds nothing for the source.
 */
#include "VideoCore/PDF/PDFCompressor.h"

#include "Fixtures/PDFFixtures.h"
#include "Fixtures/Process.h"
#include "Fixtures/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <functional>
#include <regex>
#include <sstream>
#include <sys/resource.h>

using namespace VideoCore;
using TamsioTest::PDFFixturePage;
using TamsioTest::PDFRawPage;
using TamsioTest::runProcess;
using TamsioTest::runTool;
using TamsioTest::TemporaryFolder;

namespace {

// Page sizes are in points: 612 × 792 is US Letter and 595 × 842 is A4.
constexpr PDFFixturePage letter{612, 792, false};
constexpr PDFFixturePage a4{595, 842, false};

// A source named after its unique folder, so that outputs of tests running side by side never mix.
std::filesystem::path sourceIn(const TemporaryFolder& folder, const std::string& extension = ".pdf") {
    // The source's stem equals the folder's name, and output names begin with the source's stem,
    // as the rendering test's pattern shows.
    return folder / (folder.path().filename().string() + extension);
}

// One row of pdfimages -list output: page number, pixel size and encoding. The other columns are
// read and then dropped.
struct ImageEntry {
    int page;
    int width;
    int height;
    std::string encoding;
    friend bool operator==(const ImageEntry&, const ImageEntry&) = default;
};

std::ostream& operator<<(std::ostream& out, const ImageEntry& e) {
    return out << "page " << e.page << ": " << e.width << "x" << e.height << " " << e.encoding;
}

// The images `pdfimages -list` finds, page by page.
std::vector<ImageEntry> listImages(const std::filesystem::path& pdf) {
    // The first two lines of the listing are its heading and a rule, so they are skipped before
    // the rows are parsed.
    std::istringstream lines(runTool({"pdfimages", "-list", pdf.string()}).out);
    std::string line;
    std::getline(lines, line);
    std::getline(lines, line);
    std::vector<ImageEntry> entries;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        ImageEntry e{};
        std::string number, type, color, components, bits;
        // Columns are read in the listing's order: page, image number, type, width, height,
        // colour, components, bits per component and encoding.
        fields >> e.page >> number >> type >> e.width >> e.height >> color >> components >> bits >> e.encoding;
        entries.push_back(e);
    }
    return entries;
}

// "W x H" of every page as pdfinfo reports it, with its rotation.
std::vector<std::string> pageSizes(const std::filesystem::path& pdf, int pages) {
    // Passing -f 1 -l pages makes pdfinfo print per-page size and rotation lines, which the two
    // patterns pick out.
    auto info = runTool({"pdfinfo", "-f", "1", "-l", std::to_string(pages), pdf.string()}).out;
    std::vector<std::string> sizes;
    std::regex sizeLine(R"(Page +\d+ size: +(\S+ x \S+) pts)");
    std::regex rotationLine(R"(Page +\d+ rot: +(\d+))");
    for (std::sregex_iterator m(info.begin(), info.end(), sizeLine), end; m != end; ++m) sizes.push_back((*m)[1]);
    std::size_t i = 0;
    // Rotation lines are paired with size lines by their order. i stops at the number of sizes, so
    // an extra rotation line cannot index past the end.
    for (std::sregex_iterator m(info.begin(), info.end(), rotationLine), end; m != end && i < sizes.size(); ++m, ++i)
        sizes[i] += " rot " + (*m)[1].str();
    return sizes;
}

void expectSoundPDF(const std::filesystem::path& pdf) {
    // qpdf --check exits with 0 only when it finds no structural errors; its output is printed on
    // failure.
    auto check = runProcess({"qpdf", "--check", pdf.string()});
    EXPECT_EQ(check.status, 0) << check.out << check.err;
}

struct Run {
    PDFCompressionResult result;
    std::vector<double> progress;
};

Run compressRecording(const std::filesystem::path& source, const PDFCompressionRequest& request) {
    // Starts from a zeroed result and records every value passed to the progress callback, in call
    // order.
    Run run{PDFCompressionResult{{}, 0, 0, 0, 0}, {}};
    run.result = PDFCompressor().compress(source, request, [&](double value) { run.progress.push_back(value); });
    return run;
}

// Deletes an engine output at the end of a test.
struct OutputCleanup {
    std::filesystem::path path;
    ~OutputCleanup() {
        // The error_code overload keeps the destructor from throwing, including when the output
        // was never made or was already removed.
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
};

// ---------------------------------------------------------------------------------------------

struct PixelCase {
    std::string name;
    // PrintTo makes gtest print only the case name instead of the struct's bytes.
    friend void PrintTo(const PixelCase& c, std::ostream* out) { *out << c.name; }
    PDFFixturePage page;
    PDFCompressionPreset preset;
    int width;
    int height;
    std::string pageSize;
};

class PDFPageRendering : public testing::TestWithParam<PixelCase> {};

// Pixel sizes are each page side times dpi over 72, rounded up. Letter at 200 dpi is 1700 × 2200.
// A4 at 150 dpi is 1239.6 → 1240 by 1754.2 → 1755. maxSpace gives Letter 935 × 1210.
TEST_P(PDFPageRendering, OneJPEGPerPageAtThePresetResolutionOnAPageOfTheSameSize) {
    const auto& c = GetParam();
    TemporaryFolder folder;
    auto source = sourceIn(folder);
    TamsioTest::writeDrawnPDF(source, {c.page});

    auto result = PDFCompressor().compress(source, PDFCompressionRequest(c.preset, std::nullopt, false));
    OutputCleanup cleanup{result.outputURL};

    EXPECT_EQ(result.outputURL.parent_path(), std::filesystem::temp_directory_path());
    // The output name is the source's stem, then _vesk_, six uppercase hex digits and .pdf.
    EXPECT_TRUE(std::regex_match(result.outputURL.filename().string(),
                                 std::regex(source.stem().string() + "_vesk_[0-9A-F]{6}\\.pdf")))
        << result.outputURL;
    EXPECT_EQ(result.pageCount, 1);
    // Reported sizes must equal the real file sizes on disk.
    EXPECT_EQ(result.originalSizeBytes, static_cast<std::int64_t>(std::filesystem::file_size(source)));
    EXPECT_EQ(result.compressedSizeBytes, static_cast<std::int64_t>(std::filesystem::file_size(result.outputURL)));
    EXPECT_GE(result.elapsedSeconds, 0);
    expectSoundPDF(result.outputURL);
    EXPECT_EQ(listImages(result.outputURL), (std::vector<ImageEntry>{{1, c.width, c.height, "jpeg"}}));
    // The new page keeps the source's size in points and carries no rotation.
    EXPECT_EQ(pageSizes(result.outputURL, 1), std::vector<std::string>{c.pageSize + " rot 0"});
}

// At 200 dpi the wide page would be 8333 × 2778. Only the width exceeds 4200, so only it is cut
// and the height stays 2778.
INSTANTIATE_TEST_SUITE_P(
    PDF, PDFPageRendering,
    testing::Values(PixelCase{"LetterHighQuality", letter, PDFCompressionPreset::highQuality, 1700, 2200, "612 x 792"},
                    // 792 x 150 / 72 lies just above 1650 in double precision and rounds up.
                    PixelCase{"LetterBalanced", letter, PDFCompressionPreset::balanced, 1275, 1651, "612 x 792"},
                    PixelCase{"LetterMaxSpace", letter, PDFCompressionPreset::maxSpace, 935, 1210, "612 x 792"},
                    PixelCase{"A4Balanced", a4, PDFCompressionPreset::balanced, 1240, 1755, "595 x 842"},
                    // Sides are held to 4200 pixels each, so the page is scaled unevenly.
                    PixelCase{"WidePageClampedPerSide", {3000, 1000, false}, PDFCompressionPreset::highQuality, 4200,
                              2778, "3000 x 1000"}),
    [](const auto& info) { return info.param.name; });

TEST(PDFCompressor, RendersEveryPageInOrderAndReportsProgressPerPage) {
    TemporaryFolder folder;
    auto source = sourceIn(folder);
    // Pages two and three are the A4 size upright and turned, so at maxSpace they give 910 × 1287
    // and 1287 × 910.
    TamsioTest::writeDrawnPDF(source, {letter, {595, 842, true}, {842, 595, false}, {612, 792, true}});

    auto run = compressRecording(source, PDFCompressionRequest(PDFCompressionPreset::maxSpace, std::nullopt, false));
    OutputCleanup cleanup{run.result.outputURL};

    EXPECT_EQ(run.result.pageCount, 4);
    // There is one progress report per page plus a final 1.0. Rendering spans 0 to 0.96, so four
    // pages report 0.24, 0.48, 0.72 and 0.96.
    ASSERT_EQ(run.progress.size(), 5u);
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(run.progress[i], (i + 1) / 4.0 * 0.96);
    EXPECT_EQ(run.progress.back(), 1.0);

    expectSoundPDF(run.result.outputURL);
    EXPECT_EQ(listImages(run.result.outputURL),
              (std::vector<ImageEntry>{{1, 935, 1210, "jpeg"}, {2, 910, 1287, "jpeg"}, {3, 1287, 910, "jpeg"},
                                       {4, 935, 1210, "jpeg"}}));
    EXPECT_EQ(pageSizes(run.result.outputURL, 4),
              (std::vector<std::string>{"612 x 792 rot 0", "595 x 842 rot 0", "842 x 595 rot 0", "612 x 792 rot 0"}));
    // Pages 1, 2 and 4 are rendered from both files at 72 dpi. A mean difference under 8 counts as
    // the same picture.
    for (int page : {1, 2, 4}) {
        SCOPED_TRACE(page);
        EXPECT_LT(TamsioTest::meanDifference(TamsioTest::renderPDFPage(source, page, 72),
                                             TamsioTest::renderPDFPage(run.result.outputURL, page, 72), 12),
                  8.0);
    }
}

TEST(PDFCompressor, KeepsNothingButThePageImages) {
    TemporaryFolder folder;
    auto source = sourceIn(folder);
    TamsioTest::writeDrawnPDF(source, {letter});
    auto result = PDFCompressor().compress(source, PDFCompressionRequest(PDFCompressionPreset::maxSpace, std::nullopt, false));
    OutputCleanup cleanup{result.outputURL};

    // This ASSERT proves the source has extractable text. An empty result from the output
    // therefore means the text layer was dropped, not that the fixture lacked text.
    ASSERT_NE(runTool({"pdftotext", source.string(), "-"}).out.find("quick brown fox"), std::string::npos);
    // Only spaces, newlines and form feeds may remain; pdftotext writes a form feed after each
    // page.
    EXPECT_EQ(runTool({"pdftotext", result.outputURL.string(), "-"}).out.find_first_not_of(" \n\f"), std::string::npos);
    auto fonts = runTool({"pdffonts", result.outputURL.string()}).out;
    EXPECT_EQ(std::count(fonts.begin(), fonts.end(), '\n'), 2) << fonts; // the table's heading only
    auto info = runTool({"pdfinfo", result.outputURL.string()}).out;
    // None of these document-information keys may appear in pdfinfo's output.
    for (const char* key : {"Producer:", "Creator:", "Title:", "CreationDate:"})
        EXPECT_EQ(info.find(key), std::string::npos) << key;
}

// ---------------------------------------------------------------------------------------------

struct TargetCase {
    std::string name;
    friend void PrintTo(const TargetCase& c, std::ostream* out) { *out << c.name; }
    PDFCompressionPreset preset;
    // nullopt: no target; otherwise a target in bytes, where `firstOutputSize` means the size the
    // first rendering writes.
    std::optional<std::int64_t> target;
    double expectedDPI;
};
// A negative marker for the target field; the test replaces it with a measured size before any
// use.
constexpr std::int64_t firstOutputSize = -999;

class PDFSizeTarget : public testing::TestWithParam<TargetCase> {};

TEST_P(PDFSizeTarget, StopsAtTheFirstRenderingThatFits) {
    const auto& c = GetParam();
    TemporaryFolder folder;
    auto source = sourceIn(folder);
    TamsioTest::writeDrawnPDF(source, {letter, letter});

    std::optional<std::int64_t> target = c.target;
    // The marker case measures the first rendering with no target. Its cleanup runs at the end of
    // this block, so only the final output remains for outputsLeftFor.
    if (target == firstOutputSize) {
        auto first = PDFCompressor().compress(source, PDFCompressionRequest(c.preset, std::nullopt, false));
        OutputCleanup cleanup{first.outputURL};
        target = first.compressedSizeBytes;
    }
    auto run = compressRecording(source, PDFCompressionRequest(c.preset, target, false));
    OutputCleanup cleanup{run.result.outputURL};

    // Expected pixels follow from the dpi the row names. 96 dpi gives 816 × 1056, and 150 dpi
    // gives 1275 × 1651 because 792 × 150 / 72 rounds up past 1650.
    const int width = static_cast<int>(std::ceil(612 * (c.expectedDPI / 72)));
    const int height = static_cast<int>(std::ceil(792 * (c.expectedDPI / 72)));
    EXPECT_EQ(listImages(run.result.outputURL),
              (std::vector<ImageEntry>{{1, width, height, "jpeg"}, {2, width, height, "jpeg"}}));
    // Progress comes from the first rendering only, whichever rendering is returned.
    EXPECT_EQ(run.progress, (std::vector<double>{0.48, 0.96, 1.0}));
    EXPECT_EQ(run.result.compressedSizeBytes,
              static_cast<std::int64_t>(std::filesystem::file_size(run.result.outputURL)));
    // Renderings that were tried and dropped must be deleted, leaving only the returned output.
    EXPECT_EQ(TamsioTest::outputsLeftFor(source), std::vector<std::filesystem::path>{run.result.outputURL});
}

// A target equal to the first output's size counts as met. Targets of 1, 0 and -5 bytes are all
// unreachable and end at the 96 dpi rendering, for highQuality and maxSpace alike.
INSTANTIATE_TEST_SUITE_P(
    PDF, PDFSizeTarget,
    testing::Values(TargetCase{"NoTargetRendersOnce", PDFCompressionPreset::balanced, std::nullopt, 150},
                    TargetCase{"GenerousTargetKeepsTheFirst", PDFCompressionPreset::highQuality, 100'000'000, 200},
                    TargetCase{"TargetEqualToTheOutputIsMet", PDFCompressionPreset::balanced, firstOutputSize, 150},
                    TargetCase{"UnreachableTargetReturnsTheLast", PDFCompressionPreset::highQuality, 1, 96},
                    TargetCase{"MaxSpaceUnreachableTarget", PDFCompressionPreset::maxSpace, 1, 96},
                    TargetCase{"ZeroTarget", PDFCompressionPreset::balanced, 0, 96},
                    TargetCase{"NegativeTarget", PDFCompressionPreset::balanced, -5, 96}),
    [](const auto& info) { return info.param.name; });

TEST(PDFCompressor, TargetBetweenTheRenderingsStopsAtTheSecond) {
    TemporaryFolder folder;
    auto source = sourceIn(folder);
    TamsioTest::writeDrawnPDF(source, {{612, 792, true}});
    PDFCompressor compressor;
    auto first = compressor.compress(source, PDFCompressionRequest(PDFCompressionPreset::highQuality, std::nullopt, false));
    OutputCleanup firstCleanup{first.outputURL};

    // A target one byte under the first output rules out the 200 dpi rendering, so the next one,
    // at 125 dpi, is expected. It gives 612 × 125 / 72 = 1062.5 → 1063 by 792 × 125 / 72 = 1375.
    auto result = compressor.compress(
        source, PDFCompressionRequest(PDFCompressionPreset::highQuality, first.compressedSizeBytes - 1, false));
    OutputCleanup cleanup{result.outputURL};
    EXPECT_LT(result.compressedSizeBytes, first.compressedSizeBytes);
    EXPECT_EQ(listImages(result.outputURL), (std::vector<ImageEntry>{{1, 1063, 1375, "jpeg"}})); // 125 dpi
}

// ---------------------------------------------------------------------------------------------

struct RejectCase {
    std::string name;
    friend void PrintTo(const RejectCase& c, std::ostream* out) { *out << c.name; }
    // The source is padded to the output's size plus this many bytes.
    int sourceExtraBytes;
    bool rejected;
};

class PDFRejectRule : public testing::TestWithParam<RejectCase> {};

TEST_P(PDFRejectRule, RefusesAnOutputThatIsNotSmaller) {
    const auto& c = GetParam();
    TemporaryFolder folder;
    auto source = sourceIn(folder);
    TamsioTest::writeDrawnPDF(source, {letter});
    const PDFCompressionRequest plain(PDFCompressionPreset::maxSpace, std::nullopt, false);
    // A probe run without the reject flag measures the output size. The test relies on the same
    // preset producing the same size again below.
    auto probe = PDFCompressor().compress(source, plain);
    std::filesystem::remove(probe.outputURL);
    const auto outputSize = probe.compressedSizeBytes;

    // Bytes after the end of a PDF change nothing that is drawn.
    auto bytes = TamsioTest::readFile(source);
    // The drawn source must be smaller than its rasterised output, or padding could not bring it
    // up to that size.
    ASSERT_LT(static_cast<std::int64_t>(bytes.size()), outputSize);
    // Newlines pad the source to exactly outputSize plus sourceExtraBytes.
    bytes.append(static_cast<std::size_t>(outputSize + c.sourceExtraBytes) - bytes.size(), '\n');
    TamsioTest::writeFile(source, bytes);

    const PDFCompressionRequest request(PDFCompressionPreset::maxSpace, std::nullopt, true);
    // An equal size is refused, the error carries both sizes and no output is left. A source one
    // byte larger keeps the output and saves exactly one byte.
    if (c.rejected) {
        try {
            PDFCompressor().compress(source, request);
            FAIL() << "no error";
        } catch (const PDFCompressionError& error) {
            EXPECT_EQ(error, PDFCompressionError::outputNotSmallerThanSource(outputSize + c.sourceExtraBytes, outputSize));
        }
        EXPECT_TRUE(TamsioTest::outputsLeftFor(source).empty());
    } else {
        auto result = PDFCompressor().compress(source, request);
        OutputCleanup cleanup{result.outputURL};
        EXPECT_EQ(result.compressedSizeBytes, outputSize);
        EXPECT_EQ(result.savedBytes(), c.sourceExtraBytes);
    }
}

INSTANTIATE_TEST_SUITE_P(PDF, PDFRejectRule,
                         testing::Values(RejectCase{"EqualSizeIsRejected", 0, true},
                                         RejectCase{"OneByteSmallerIsKept", 1, false}),
                         [](const auto& info) { return info.param.name; });

TEST(PDFCompressor, ReturnsALargerOutputWhenNotAskedToReject) {
    TemporaryFolder folder;
    auto source = sourceIn(folder);
    TamsioTest::writeDrawnPDF(source, {letter});
    auto result = PDFCompressor().compress(source, PDFCompressionRequest(PDFCompressionPreset::highQuality, std::nullopt, false));
    OutputCleanup cleanup{result.outputURL};
    // At highQuality the raster output outgrows the drawn source. Without the reject flag it is
    // still returned, and the savings are floored at zero.
    EXPECT_GT(result.compressedSizeBytes, result.originalSizeBytes);
    EXPECT_EQ(result.savedBytes(), 0);
    EXPECT_EQ(result.savedPercent(), 0);
}

// ---------------------------------------------------------------------------------------------

struct BoxCase {
    std::string name;
    friend void PrintTo(const BoxCase& c, std::ostream* out) { *out << c.name; }
    PDFRawPage page;
    std::string pageSize;
    std::string mediaBox;
};

class PDFPageBox : public testing::TestWithParam<BoxCase> {};

TEST_P(PDFPageBox, TheDisplayedBoxFillsTheImageAndTheNewPageStartsAtTheOrigin) {
    const auto& c = GetParam();
    TemporaryFolder folder;
    auto source = sourceIn(folder);
    TamsioTest::writeRawPDF(source, c.page);

    auto result = PDFCompressor().compress(source, PDFCompressionRequest(PDFCompressionPreset::balanced, std::nullopt, false));
    OutputCleanup cleanup{result.outputURL};

    expectSoundPDF(result.outputURL);
    // The output page is sized from the displayed box and starts at the origin. A MediaBox of 100
    // 200 400 500 becomes 300 × 300. A CropBox of 100 100 400 300 becomes 300 × 200. A page
    // rotated 90 degrees comes out as 792 × 612 with rotation 0.
    EXPECT_EQ(pageSizes(result.outputURL, 1), std::vector<std::string>{c.pageSize + " rot 0"});
    // Runs of spaces are squeezed to one, so the box line can be matched as plain text.
    auto boxes = std::regex_replace(runTool({"pdfinfo", "-box", result.outputURL.string()}).out, std::regex(" +"), " ");
    EXPECT_NE(boxes.find("MediaBox: " + c.mediaBox + "\n"), std::string::npos) << boxes;
    // The marks sit where a viewer shows them on the source page.
    auto expected = TamsioTest::renderPDFPage(source, 1, 36);
    auto actual = TamsioTest::renderPDFPage(result.outputURL, 1, 36);
    // Both pages are rendered at 36 dpi; a mean difference under 6 means the corner marks landed
    // in the same places.
    EXPECT_LT(TamsioTest::meanDifference(expected, actual), 6.0);
}

// Marks: a red square in one corner, a blue one in the opposite corner of the box.
INSTANTIATE_TEST_SUITE_P(
    PDF, PDFPageBox,
    testing::Values(
        BoxCase{"MediaBoxAwayFromTheOrigin",
                {{100, 200, 400, 500}, std::nullopt, 0, "1 0 0 rg 100 200 90 90 re f 0 0 1 rg 310 410 90 90 re f"},
                "300 x 300",
                "0.00 0.00 300.00 300.00"},
        BoxCase{"CropBoxInsideTheMediaBox",
                {{0, 0, 600, 600}, std::array<double, 4>{100, 100, 400, 300}, 0,
                 "1 0 0 rg 100 100 60 60 re f 0 0 1 rg 340 240 60 60 re f"},
                "300 x 200",
                "0.00 0.00 300.00 200.00"},
        BoxCase{"QuarterTurn",
                {{0, 0, 612, 792}, std::nullopt, 90, "1 0 0 rg 0 642 150 150 re f 0 0 1 rg 462 0 150 150 re f"},
                "792 x 612",
                "0.00 0.00 792.00 612.00"}),
    [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------------------------

struct BadInputCase {
    std::string name;
    friend void PrintTo(const BadInputCase& c, std::ostream* out) { *out << c.name; }
    // make builds the bad source. It also gets the folder, so it can write a helper file beside
    // the source.
    std::function<void(const std::filesystem::path&, const TemporaryFolder&)> make;
    PDFCompressionError expected;
};

class PDFBadInput : public testing::TestWithParam<BadInputCase> {};

TEST_P(PDFBadInput, FailsWithTheMatchingErrorAndLeavesNothing) {
    const auto& c = GetParam();
    TemporaryFolder folder;
    auto source = sourceIn(folder);
    c.make(source, folder);
    try {
        // The request asks for a 1-byte target with rejection on, yet the input error named in
        // each row is still the one expected.
        PDFCompressor().compress(source, PDFCompressionRequest(PDFCompressionPreset::balanced, 1, true));
        FAIL() << "no error";
    } catch (const PDFCompressionError& error) {
        EXPECT_EQ(error, c.expected) << error.what();
    }
    // A failed job must leave no output for this source.
    EXPECT_TRUE(TamsioTest::outputsLeftFor(source).empty());
}

// Wrong content, an empty file, a missing path, a directory, an encrypted file and a file cut in
// half all map to unreadablePDF. Only a valid document with zero pages gives emptyPDF.
INSTANTIATE_TEST_SUITE_P(
    PDF, PDFBadInput,
    testing::Values(
        BadInputCase{"TextNamedPDF",
                     [](const auto& source, const auto&) { TamsioTest::writeFile(source, "just some notes\n"); },
                     PDFCompressionError::unreadablePDF()},
        BadInputCase{"EmptyFile", [](const auto& source, const auto&) { TamsioTest::writeFile(source, ""); },
                     PDFCompressionError::unreadablePDF()},
        BadInputCase{"Missing", [](const auto&, const auto&) {}, PDFCompressionError::unreadablePDF()},
        BadInputCase{"Folder", [](const auto& source, const auto&) { std::filesystem::create_directory(source); },
                     PDFCompressionError::unreadablePDF()},
        BadInputCase{"Encrypted",
                     [](const auto& source, const auto& folder) {
                         auto plain = folder / "plain.pdf";
                         TamsioTest::writeDrawnPDF(plain, {letter});
                         // The file is encrypted with a user password and a 256-bit key, so it
                         // cannot be opened without that password.
                         runTool({"qpdf", "--encrypt", "user", "owner", "256", "--", plain.string(), source.string()});
                     },
                     PDFCompressionError::unreadablePDF()},
        BadInputCase{"ZeroPages",
                     [](const auto& source, const auto&) { runTool({"qpdf", "--empty", source.string()}); },
                     PDFCompressionError::emptyPDF()},
        BadInputCase{"Truncated",
                     [](const auto& source, const auto& folder) {
                         auto whole = folder / "whole.pdf";
                         TamsioTest::writeDrawnPDF(whole, {{612, 792, true}, {612, 792, true}, letter});
                         auto bytes = TamsioTest::readFile(whole);
                         // Keeps only the first half of the complete file's bytes.
                         TamsioTest::writeFile(source, bytes.substr(0, bytes.size() / 2));
                     },
                     PDFCompressionError::unreadablePDF()}),
    [](const auto& info) { return info.param.name; });

// A page that cannot be drawn must fail the job: leaving it out would return a shorter document as
// a success.
TEST(PDFCompressor, FailsOnAPageThatCannotBeRead) {
    TemporaryFolder folder;
    auto source = sourceIn(folder);
    PDFRawPage page;
    page.content = "1 0 0 rg 0 0 50 50 re f";
    page.danglingSecondPage = true;
    TamsioTest::writeRawPDF(source, page);
    try {
        PDFCompressor().compress(source, PDFCompressionRequest(PDFCompressionPreset::balanced, std::nullopt, false));
        FAIL() << "a document without its second page was returned";
    } catch (const PDFCompressionError& error) {
        // encodeFailed carries the detail text, and what() puts "PDF compression failed: " in
        // front of it.
        EXPECT_EQ(error, PDFCompressionError::encodeFailed("Could not read page 2."));
        EXPECT_STREQ(error.what(), "PDF compression failed: Could not read page 2.");
    }
    EXPECT_TRUE(TamsioTest::outputsLeftFor(source).empty());
}

// A write that runs out of space must fail the job, not hand back a cut-off document. The file
// size limit makes every write past it fail the way a full disk does.
TEST(PDFCompressor, FailsWhenTheOutputCannotBeWrittenCompletely) {
    TemporaryFolder folder;
    auto source = sourceIn(folder);
    TamsioTest::writeDrawnPDF(source, {{612, 792, true}, {612, 792, true}});

    // Saves the current file-size limit so it can be put back afterwards.
    rlimit original{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &original), 0);
    // By default SIGXFSZ ends the process. Ignoring it makes a write past the limit fail with
    // EFBIG instead, whose system message is "File too large".
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = original;
    // The 40,000-byte soft limit applies to every file this process writes, the output included.
    limited.rlim_cur = 40'000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    std::optional<PDFCompressionError> failure;
    try {
        auto result = PDFCompressor().compress(source, PDFCompressionRequest(PDFCompressionPreset::highQuality, std::nullopt, false));
        // Reached only if compress returned. The output is removed, and the assertion below then
        // reports the failure.
        std::filesystem::remove(result.outputURL);
    } catch (const PDFCompressionError& error) {
        failure = error;
    }
    // The limit and handler are restored before any ASSERT, because a failing ASSERT returns early
    // and would leave them in force for later tests.
    setrlimit(RLIMIT_FSIZE, &original);
    std::signal(SIGXFSZ, previousHandler);

    ASSERT_TRUE(failure) << "a cut-off output was returned as a success";
    // The write error must surface as encodeFailed, with the system's message in its detail.
    EXPECT_EQ(failure->errorCase(), PDFCompressionError::Case::encodeFailed);
    EXPECT_NE(failure->detail().find("File too large"), std::string::npos) << failure->what();
    EXPECT_TRUE(TamsioTest::outputsLeftFor(source).empty());
}

// A page that would draw for minutes or hours fails the job once it has had its time, and the
// job leaves nothing behind. The limit is lowered to a second here; each hostile page needs far
// more than that on any machine, and the test's deadline (a generous watchdog, not a measurement)
// proves the drawing was stopped rather than waited for.
TEST(PDFCompressor, FailsOnAPageThatTakesLongerThanItsTimeLimit) {
    struct SlowPageCase {
        std::string name;
        std::function<PDFRawPage()> page;
    };
    // 300,000 full-page strokes, each cheap on its own, make one page slow to draw.
    auto manyStrokes = [] {
        PDFRawPage page;
        for (int i = 0; i < 300'000; ++i) page.content += "0 0 m 612 792 l S ";
        return page;
    };
    const SlowPageCase cases[] = {
        {"NineLevelsOfTenfoldForms", [] { return TamsioTest::nestedFormsPage(9); }},
        {"ManyStrokes", manyStrokes},
    };
    for (const auto& c : cases) {
        TemporaryFolder folder;
        auto source = sourceIn(folder);
        TamsioTest::writeRawPDF(source, c.page());
        PDFCompressor compressor;
        // Lowered to one second; the message prints the limit in whole seconds.
        compressor.pageTimeLimit = std::chrono::seconds(1);
        // steady_clock times the run, so changes to the wall clock cannot affect the 60-second
        // check.
        const auto start = std::chrono::steady_clock::now();
        try {
            compressor.compress(source, PDFCompressionRequest(PDFCompressionPreset::balanced, std::nullopt, false));
            // ADD_FAILURE is used instead of FAIL, so the loop still goes on to the next case.
            ADD_FAILURE() << c.name << ": the page was drawn in time";
        } catch (const PDFCompressionError& error) {
            EXPECT_STREQ(error.what(), "PDF compression failed: Page 1 took longer than 1 seconds to draw.") << c.name;
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60)) << c.name;
        EXPECT_TRUE(TamsioTest::outputsLeftFor(source).empty()) << c.name;
    }

    // The standing limit leaves an ordinary page of forms alone. It keeps its own limit: on a
    // loaded machine under the sanitizers, even this page can take longer than a second.
    TemporaryFolder folder;
    auto source = sourceIn(folder);
    TamsioTest::writeRawPDF(source, TamsioTest::nestedFormsPage(2));
    // A fresh compressor keeps its standing page time limit.
    PDFCompressor compressor;
    auto result = compressor.compress(source, PDFCompressionRequest(PDFCompressionPreset::balanced, std::nullopt, false));
    EXPECT_EQ(result.pageCount, 1);
    // Removed by hand, because no cleanup object holds this output.
    std::filesystem::remove(result.outputURL);
}

} // namespace
