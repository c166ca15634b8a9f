// Wall time of the lossless MOV-to-MP4 remux against FFmpeg's stream copy and a plain `cp` of the
// same recording, in one run. The remux opens and reads the source once and writes every sample
// once, then moves the movie header to the front as network-friendly files need (as ffmpeg's
// +faststart does), and inspects what it wrote. `cp` is the floor: it copies inside the kernel,
// where every sample of a remux has to pass through the muxer in user space.
//
// Usage: remux_benchmark [recording.mov]
// Without a file, a recording of about 300 MB (1080p H.264 and AAC, 60 s) is made first.

#include "VideoCore/Engine/HardwareVideoCompressor.h"
#include "VideoCore/Engine/LibraryLogging.h"
#include "VideoCore/Platform/System/TemporaryFiles.h"

#include "BenchProcess.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

bool run(const std::vector<std::string>& arguments) { return TamsioBench::run(arguments) == 0; }

// The best of a few runs: the least disturbed by whatever else the machine is doing. The output of
// the previous run is removed untimed: unlinking a 300 MB file drops its pages from the cache, which
// is the file system's work, not the writer's.
constexpr int runsPerContender = 5;

double secondsWriting(const std::filesystem::path& output, const std::function<void()>& work) {
    return TamsioBench::bestWallSeconds(runsPerContender, work, [&] {
        std::error_code ignored;
        std::filesystem::remove(output, ignored);
    });
}

} // namespace

int main(int argc, char** argv) {
    using namespace VideoCore;
    silenceLibraryLogging();
    const auto folder = temporaryDirectory() / ("remux-bench-" + uuidPrefix(8));
    std::filesystem::create_directories(folder);

    std::filesystem::path source = argc > 1 ? std::filesystem::path(argv[1]) : folder / "recording.mov";
    if (argc <= 1) {
        std::printf("making a 60 s 1080p recording ...\n");
        if (!run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30:duration=60",
                  "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=60", "-c:v", "libx264",
                  "-preset", "ultrafast", "-b:v", "40M", "-c:a", "aac", source.string()})) {
            std::fprintf(stderr, "could not make the recording\n");
            return 1;
        }
    }
    const double megabytes = static_cast<double>(std::filesystem::file_size(source)) / 1e6;
    // Read once beforehand so that every contender finds the source in the page cache.
    run({"cat", source.string()});

    const auto copied = folder / "copy.mov";
    const double cpSeconds = secondsWriting(copied, [&] { run({"cp", source.string(), copied.string()}); });
    const auto ffmpegCopied = folder / "ffmpeg.mp4";
    const double ffmpegSeconds = secondsWriting(ffmpegCopied, [&] {
        run({"ffmpeg", "-v", "error", "-y", "-i", source.string(), "-map", "0", "-c", "copy", ffmpegCopied.string()});
    });
    const auto ffmpegFastStart = folder / "ffmpeg-faststart.mp4";
    const double ffmpegFastStartSeconds = secondsWriting(ffmpegFastStart, [&] {
        run({"ffmpeg", "-v", "error", "-y", "-i", source.string(), "-map", "0", "-c", "copy", "-movflags",
             "+faststart", ffmpegFastStart.string()});
    });
    bool remuxed = true;
    std::filesystem::path remuxOutput;
    const double remuxSeconds = secondsWriting(remuxOutput, [&] {
        const CompressionResult result = HardwareVideoCompressor().convertToMP4(
            source, MetadataPolicy::preserveTimeline, VideoCodecChoice::hevc);
        remuxed = remuxed && result.plan.warnings == std::vector<std::string>{"lossless_remux"};
        remuxOutput = result.outputURL;
    });
    std::error_code ignored;
    std::filesystem::remove(remuxOutput, ignored);

    std::printf("source                    %8.1f MB (best of %d runs each)\n", megabytes, runsPerContender);
    std::printf("cp                        %8.3f s\n", cpSeconds);
    std::printf("ffmpeg -c copy            %8.3f s\n", ffmpegSeconds);
    std::printf("ffmpeg -c copy +faststart %8.3f s\n", ffmpegFastStartSeconds);
    std::printf("remux (convertToMP4)      %8.3f s  %s\n", remuxSeconds, remuxed ? "lossless" : "NOT a remux");
    std::printf("remux / cp                %8.2f x\n", remuxSeconds / cpSeconds);
    std::printf("remux / ffmpeg -c copy    %8.2f x\n", remuxSeconds / ffmpegSeconds);
    std::printf("remux / ffmpeg +faststart %8.2f x\n", remuxSeconds / ffmpegFastStartSeconds);

    std::filesystem::remove_all(folder, ignored);
    return remuxed ? 0 : 1;
}
