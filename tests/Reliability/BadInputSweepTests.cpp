// Every engine entry on inputs it cannot use: an empty file, a cut-off file, random bytes and a file
// of another kind under the entry's extension. Each call must end with its kind's error within a
// bound, leave nothing in the temporary directory and leave the source exactly as it was.

#include "Fixtures/AudioFixtures.h"
#include "Fixtures/ImageFixtures.h"
#include "Fixtures/PDFFixtures.h"
#include "Fixtures/TemporaryFolder.h"
#include "Fixtures/VideoFixtures.h"

#include "VideoCore/Audio/AudioCompressor.h"
#include "VideoCore/Engine/HardwareVideoCompressor.h"
#include "VideoCore/Image/ImageCompressor.h"
#include "VideoCore/Metadata/VideoMetadataInspector.h"
#include "VideoCore/Models/VideoCompressionError.h"
#include "VideoCore/PDF/PDFCompressor.h"
#include "VideoCore/Platform/PlatformError.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <iomanip>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace VideoCore;
using TamsioTest::TemporaryFolder;

namespace {

// No call on these tiny inputs should come near this; one that does is taken for a hang.
constexpr auto callDeadline = std::chrono::seconds(60);

// The kind picks the extension, the valid fixture and the foreign counterpart. The bad input picks
// how the file is spoiled.
enum class MediaKind { video, image, pdf, audio };
enum class BadInput { empty, truncated, randomBytes, otherKind };

// Used in case names and in the outcome table. The "?" fallback only answers values outside the
// enum.
const char* kindName(MediaKind kind) {
    switch (kind) {
    case MediaKind::video: return "video";
    case MediaKind::image: return "image";
    case MediaKind::pdf: return "pdf";
    case MediaKind::audio: return "audio";
    }
    return "?";
}

const char* inputName(BadInput input) {
    switch (input) {
    case BadInput::empty: return "empty";
    case BadInput::truncated: return "truncated";
    case BadInput::randomBytes: return "randomBytes";
    case BadInput::otherKind: return "otherKind";
    }
    return "?";
}

// The source file gets its entry's own extension, so each entry is handed a name that claims its
// kind.
std::string extensionOf(MediaKind kind) {
    switch (kind) {
    case MediaKind::video: return ".mov";
    case MediaKind::image: return ".jpg";
    case MediaKind::pdf: return ".pdf";
    case MediaKind::audio: return ".m4a";
    }
    return "";
}

// A small, valid file of `kind` at `path`.
void makeValid(MediaKind kind, const std::filesystem::path& path) {
    switch (kind) {
    case MediaKind::video: TamsioTest::makeVideo(path); return;
    case MediaKind::image: TamsioTest::makeJPEG(path, {.picture = {.width = 320, .height = 240, .noisy = true}}); return;
    case MediaKind::pdf: TamsioTest::writeDrawnPDF(path, {TamsioTest::PDFFixturePage{}}); return;
    // The audio fixture is a one-second 440 Hz sine encoded to AAC at 96 kbit/s by ffmpeg.
    case MediaKind::audio: TamsioTest::makeWithFFmpeg(path, {"-f", "lavfi", "-i", "sine=frequency=440:duration=1",
                                                             "-c:a", "aac", "-b:a", "96k"});
        return;
    }
}

// A kind whose bytes no reader of `kind` takes for its own: a PDF where media or sound is
// expected (no demuxer reads PDF), a WAV where an image is, a JPEG where a PDF is.
MediaKind foreignKindFor(MediaKind kind) {
    switch (kind) {
    case MediaKind::video: return MediaKind::pdf;
    case MediaKind::image: return MediaKind::audio;
    case MediaKind::pdf: return MediaKind::image;
    case MediaKind::audio: return MediaKind::pdf;
    }
    return MediaKind::pdf;
}

// scratch holds the intact files that the truncated and otherKind inputs are derived from. That
// way only the spoiled copy sits in the sources folder.
void makeBadInput(MediaKind kind, BadInput input, const std::filesystem::path& path, const TemporaryFolder& scratch) {
    switch (input) {
    case BadInput::empty: TamsioTest::writeFile(path, ""); return;
    // A valid file cut to half its size: a 10,000-byte file would keep its first 5,000 bytes.
    case BadInput::truncated: {
        auto whole = scratch / ("whole" + extensionOf(kind));
        makeValid(kind, whole);
        TamsioTest::makeTruncatedCopy(whole, path, std::filesystem::file_size(whole) / 2);
        return;
    }
    case BadInput::randomBytes: {
        // The seed depends on the kind, so each kind gets different bytes that are the same on
        // every run. Each of the 4096 bytes is the low 8 bits of one draw.
        std::mt19937 generator(0x7a3510u + static_cast<unsigned>(kind));
        std::string bytes(4096, '\0');
        for (auto& byte : bytes) byte = static_cast<char>(generator() & 0xff);
        TamsioTest::writeFile(path, bytes);
        return;
    }
    case BadInput::otherKind: {
        auto foreign = foreignKindFor(kind);
        // Audio is foreign only for images. It is written directly as a WAV tone because
        // makeValid's audio is AAC, not WAV.
        if (foreign == MediaKind::audio) {
            TamsioTest::writeToneWAV(path, 4800, 1);
        } else {
            auto original = scratch / ("other" + extensionOf(foreign));
            makeValid(foreign, original);
            // The foreign bytes are copied to the path, so they carry the entry's own extension.
            std::filesystem::copy_file(original, path);
        }
        return;
    }
    }
}

// What a call ended with.
struct Outcome {
    // returned means the call ended without throwing. expectedError means it threw a type that
    // expectedError names. otherError means some other std::exception. unknownException means
    // anything else was thrown. overran means no result came within callDeadline.
    enum class Ending { returned, expectedError, otherError, unknownException, overran } ending;
    std::string detail;
};

// Endings that should not normally happen are in capitals so they stand out in the printed table.
const char* endingName(Outcome::Ending ending) {
    switch (ending) {
    case Outcome::Ending::returned: return "RETURNED";
    case Outcome::Ending::expectedError: return "error";
    case Outcome::Ending::otherError: return "WRONG ERROR";
    case Outcome::Ending::unknownException: return "UNKNOWN EXCEPTION";
    case Outcome::Ending::overran: return "HANG";
    }
    return "?";
}

// One engine entry: the call, and the error types its kind reports through.
struct Entry {
    std::string name;
    MediaKind kind;
    // Runs one entry on the given path and discards its result.
    std::function<void(const std::filesystem::path&)> call;
    // Names the error the entry may end with, or nothing for any other exception.
    std::function<std::optional<std::string>(const std::exception&)> expectedError;
    // Reads the file's header alone, so a file cut off after it inspects as it should.
    bool readsHeaderOnly = false;
};

// dynamic_cast on a pointer yields null instead of throwing, so a mismatch returns nothing. A type
// derived from Error also matches and is reported under typeName.
template <typename Error>
std::optional<std::string> errorOfType(const std::exception& error, const char* typeName) {
    if (dynamic_cast<const Error*>(&error)) return std::string(typeName);
    return std::nullopt;
}

// Video entries document PlatformError as passing through unchanged when the file cannot be
// opened as media, and VideoCompressionError for what they find wrong in a file that opens.
std::optional<std::string> videoError(const std::exception& error) {
    // VideoCompressionError is tried first, so its name is reported whenever the cast succeeds.
    // PlatformError is the fallback.
    if (auto name = errorOfType<VideoCompressionError>(error, "VideoCompressionError")) return name;
    return errorOfType<PlatformError>(error, "PlatformError");
}

std::optional<std::string> audioError(const std::exception& error) {
    if (auto name = errorOfType<AudioCompressionError>(error, "AudioCompressionError")) return name;
    return errorOfType<PlatformError>(error, "PlatformError");
}

// The same request is built for every compress call, so outcomes differ only by input.
CompressionRequest videoRequest() {
    return CompressionRequest{CompressionMode::archive(ArchiveQualityPreset::maxSpace),
                              VideoCodecChoice::h264,
                              VideoContainerFormat::mp4,
                              VideoResolutionCap::automatic,
                              false,
                              MetadataPolicy::stripAllPrivacy,
                              false,
                              std::nullopt};
}

// Built once on first call as a function-local static, so allCases, caseName and each test index
// the same vector. The index order is the case order. readsHeaderOnly is set only for
// ImageCompressor_inspect.
const std::vector<Entry>& entries() {
    static const std::vector<Entry> all{
        {"VideoMetadataInspector_inspect", MediaKind::video,
         [](const std::filesystem::path& url) { (void)VideoMetadataInspector().inspect(url); }, videoError},
        {"HardwareVideoCompressor_inspect", MediaKind::video,
         [](const std::filesystem::path& url) { (void)HardwareVideoCompressor().inspect(url); }, videoError},
        {"HardwareVideoCompressor_compress", MediaKind::video,
         [](const std::filesystem::path& url) { (void)HardwareVideoCompressor().compress(url, videoRequest()); },
         videoError},
        {"HardwareVideoCompressor_convertToMP4", MediaKind::video,
         [](const std::filesystem::path& url) {
             (void)HardwareVideoCompressor().convertToMP4(url, MetadataPolicy::preserveTimeline,
                                                          VideoCodecChoice::h264);
         },
         videoError},
        {"HardwareVideoCompressor_stripMetadataLosslessly", MediaKind::video,
         [](const std::filesystem::path& url) {
             (void)HardwareVideoCompressor().stripMetadataLosslessly(url, MetadataPolicy::stripAllPrivacy);
         },
         videoError},
        {"ImageCompressor_inspect", MediaKind::image,
         [](const std::filesystem::path& url) { (void)ImageCompressor().inspect(url); },
         [](const std::exception& e) { return errorOfType<ImageCompressionError>(e, "ImageCompressionError"); }, true},
        {"ImageCompressor_compress", MediaKind::image,
         [](const std::filesystem::path& url) {
             (void)ImageCompressor().compress(url, ImageCompressionRequest{ImageCompressionPreset::balanced,
                                                                           ImageOutputFormat::smart, std::nullopt,
                                                                           std::nullopt, std::nullopt, false, false,
                                                                           false});
         },
         [](const std::exception& e) { return errorOfType<ImageCompressionError>(e, "ImageCompressionError"); }},
        {"PDFCompressor_compress", MediaKind::pdf,
         [](const std::filesystem::path& url) {
             (void)PDFCompressor().compress(url, PDFCompressionRequest(PDFCompressionPreset::balanced, std::nullopt,
                                                                       false));
         },
         [](const std::exception& e) { return errorOfType<PDFCompressionError>(e, "PDFCompressionError"); }},
        {"AudioCompressor_compress", MediaKind::audio,
         [](const std::filesystem::path& url) {
             (void)AudioCompressor().compress(url, AudioCompressionRequest(AudioCompressionPreset::balanced,
                                                                           std::nullopt, false));
         },
         audioError},
    };
    return all;
}

// Runs `entry` on `source` on a thread of its own and waits at most `callDeadline`.
Outcome runWithDeadline(const Entry& entry, const std::filesystem::path& source) {
    // The promise is shared so the detached thread can still set it after this function has
    // returned on a timeout. The thread takes entry by reference, which the static vector keeps
    // alive, and takes source by value.
    auto promise = std::make_shared<std::promise<Outcome>>();
    auto finished = promise->get_future();
    // The thread is detached because a thread stuck inside the call could never be joined.
    std::thread([promise, &entry, source] {
        Outcome outcome{Outcome::Ending::returned, ""};
        try {
            entry.call(source);
        } catch (const std::exception& error) {
            // The entry's own matcher decides whether the exception counts as its kind's error.
            // The detail keeps the type name and the message.
            auto expected = entry.expectedError(error);
            outcome = expected ? Outcome{Outcome::Ending::expectedError, *expected + ": " + error.what()}
                               : Outcome{Outcome::Ending::otherError, error.what()};
        } catch (...) {
            outcome = Outcome{Outcome::Ending::unknownException, ""};
        }
        promise->set_value(std::move(outcome));
    }).detach();
    // On timeout the thread keeps running; the test answers that by ending the program.
    if (finished.wait_for(callDeadline) != std::future_status::ready)
        return Outcome{Outcome::Ending::overran, "no answer within " + std::to_string(callDeadline.count()) + " s"};
    return finished.get();
}

struct SweepCase {
    std::size_t entryIndex;
    BadInput input;
};

// Every entry is crossed with every bad input: 9 entries times 4 inputs gives 36 cases.
std::vector<SweepCase> allCases() {
    std::vector<SweepCase> cases;
    for (std::size_t index = 0; index < entries().size(); ++index)
        for (auto input : {BadInput::empty, BadInput::truncated, BadInput::randomBytes, BadInput::otherKind})
            cases.push_back({index, input});
    return cases;
}

// Gives names such as image_truncated_ImageCompressor_inspect, built only from letters, digits and
// underscores.
std::string caseName(const testing::TestParamInfo<SweepCase>& info) {
    const auto& entry = entries()[info.param.entryIndex];
    return std::string(kindName(entry.kind)) + "_" + inputName(info.param.input) + "_" + entry.name;
}

class BadInputSweep : public testing::TestWithParam<SweepCase> {
protected:
    // TMPDIR points at a fresh folder for each case, so the leftover check looks at a folder only
    // this case used.
    void SetUp() override {
        if (const char* previous = std::getenv("TMPDIR")) previousTemporaryDirectory_ = previous;
        ::setenv("TMPDIR", temporaryDirectory_.path().c_str(), 1);
    }
    // Puts back the earlier TMPDIR, or unsets it if there was none.
    void TearDown() override {
        if (previousTemporaryDirectory_)
            ::setenv("TMPDIR", previousTemporaryDirectory_->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }

    // Lists the names of whatever remains. An empty list means the call cleaned up after itself.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> names;
        for (const auto& file : std::filesystem::directory_iterator(temporaryDirectory_.path()))
            names.push_back(file.path().filename().string());
        return names;
    }

    // The bad input, the intact helper files and the temporary directory sit in separate folders,
    // so scratch files never count as leftovers.
    TemporaryFolder sources_;
    TemporaryFolder scratch_;
    TemporaryFolder temporaryDirectory_;

private:
    // An empty value means TMPDIR was unset before the case, and it is unset again afterwards.
    std::optional<std::string> previousTemporaryDirectory_;
};

TEST_P(BadInputSweep, EndsWithTheKindsErrorAndLeavesNothingBehind) {
    const auto& entry = entries()[GetParam().entryIndex];
    const auto input = GetParam().input;
    // The file name contains a space.
    const auto source = sources_ / (std::string("bad input") + extensionOf(entry.kind));
    makeBadInput(entry.kind, input, source, scratch_);
    // The content is read before the call so the bytes can be compared after it.
    const auto before = TamsioTest::readFile(source);

    const auto outcome = runWithDeadline(entry, source);

    // One fixed-width row per case is printed and also recorded as a test property, so the whole
    // sweep reads as one table.
    std::ostringstream row;
    row << std::left << std::setw(6) << kindName(entry.kind) << " | " << std::setw(12) << inputName(input) << " | "
        << std::setw(47) << entry.name << " | " << endingName(outcome.ending) << " (" << outcome.detail << ")";
    std::cout << "[ outcome  ] " << row.str() << std::endl;
    RecordProperty("outcome", row.str());

    if (outcome.ending == Outcome::Ending::overran) {
        // The call's thread cannot be stopped; end the program rather than let it run on into other
        // tests' temporary directories.
        ADD_FAILURE() << row.str();
        // _Exit skips stdio flushing, so output is flushed first or the failure row could be lost.
        std::fflush(nullptr);
        std::_Exit(EXIT_FAILURE);
    }
    // A header-only reader may accept a truncated file, so there returning or the expected error
    // both pass, and only a wrong error type fails. Every other pairing must end with the expected
    // error.
    if (entry.readsHeaderOnly && input == BadInput::truncated)
        EXPECT_NE(outcome.ending, Outcome::Ending::otherError) << row.str();
    else
        EXPECT_EQ(outcome.ending, Outcome::Ending::expectedError) << row.str();
    EXPECT_NE(outcome.ending, Outcome::Ending::unknownException) << row.str();
    // The comparison is against an empty vector, so a failure message lists the leftover names.
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
    // The source must be unchanged byte for byte.
    EXPECT_TRUE(TamsioTest::readFile(source) == before) << "the source changed";
}

INSTANTIATE_TEST_SUITE_P(EveryEntry, BadInputSweep, testing::ValuesIn(allCases()), caseName);

} // namespace
