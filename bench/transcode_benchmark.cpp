// The video engine against the ffmpeg command line on the same libraries, in one run:
//   transcode_benchmark [speed|accuracy|presets|all] [--seconds N]
// speed:    wall time and peak memory of one compress (archive balanced, one pass) against ffmpeg
//           with the same encoder, preset, bit rates, size, frame rate and rate cap; runs
//           alternate (ours, ffmpeg, ours, ffmpeg) and the faster run of each counts.
// accuracy: target-size jobs over clips of different content; how many land at or under the
//           target and their size as a share of it.
// presets:  the encoder presets at one bit rate (time, achieved rate, SSIM) behind the choice in
//           VideoEncoderTable.h.
// Clips are made with ffmpeg's test sources at start and removed at the end.
#include "VideoCore/Engine/HardwareVideoCompressor.h"
#include "VideoCore/Platform/NumberFormat.h"
#include "VideoCore/Platform/TemporaryFiles.h"
#include "VideoCore/Platform/VideoEncoderTable.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

using namespace VideoCore;

namespace {

struct RunResult {
    int status = -1;
    double seconds = 0;
    long peakKilobytes = 0;
    std::string output; // standard output and standard error together
};

// Runs a program without a shell and measures it the way the kernel accounts for it.
RunResult run(const std::vector<std::string>& argv) {
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    std::vector<char*> arguments;
    for (const auto& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);

    RunResult result;
    auto start = std::chrono::steady_clock::now();
    pid_t pid;
    int spawned = posix_spawnp(&pid, arguments[0], &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        return result;
    }
    char buffer[4096];
    ssize_t got;
    while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR))
        if (got > 0) result.output.append(buffer, static_cast<std::size_t>(got));
    close(pipeEnds[0]);
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.peakKilobytes = usage.ru_maxrss;
    return result;
}

std::string selfPath() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

std::string fixed(double value, int places) { return formatFixed(value, places); }

const std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct Clip {
    std::string name;
    std::string source; // lavfi video source and filters
};

std::vector<Clip> clips(int seconds) {
    std::string d = std::to_string(seconds);
    return {
        {"screen recording (static page, ticking clock)",
         "color=c=0xf2f2f2:s=1920x1080:r=30:d=" + d + ",drawtext=fontfile=" + font +
             ":text='Quarterly figures':fontsize=64:x=120:y=100,drawtext=fontfile=" + font +
             ":text='%{pts\\:hms}':fontsize=40:x=120:y=900,drawbox=x=120:y=260:w=1600:h=500:color=0x3366aa@0.5:t=fill"},
        {"scrolling text",
         "color=c=white:s=1920x1080:r=30:d=" + d + ",drawtext=fontfile=" + font +
             ":textfile=TEXTFILE:fontsize=36:line_spacing=12:x=80:y='h-t*160'"},
        {"camera-like motion with noise", "testsrc2=s=1920x1080:r=30:d=" + d + ",noise=alls=24:allf=t+u"},
    };
}

std::filesystem::path makeClip(const std::filesystem::path& folder, const Clip& clip, int index, int seconds) {
    auto textFile = folder / "text.txt";
    if (!std::filesystem::exists(textFile)) {
        std::string text;
        for (int line = 0; line < 400; ++line)
            text += "Line " + std::to_string(line) + ": the quick brown fox jumps over the lazy dog, 0123456789.\n";
        FILE* file = std::fopen(textFile.c_str(), "w");
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
    std::string source = clip.source;
    if (auto at = source.find("TEXTFILE"); at != std::string::npos) source.replace(at, 8, textFile.string());
    auto path = folder / ("clip" + std::to_string(index) + ".mp4");
    auto made = run({"ffmpeg", "-v", "error", "-y", "-nostdin", "-f", "lavfi", "-i", source, "-f", "lavfi", "-i",
                     "sine=frequency=440:sample_rate=48000:duration=" + std::to_string(seconds), "-c:v", "libx264",
                     "-preset", "veryfast", "-crf", "12", "-g", "1", "-pix_fmt", "yuv420p", "-c:a", "aac", "-ac", "2", "-shortest",
                     path.string()});
    if (made.status != 0) {
        std::cerr << "cannot make the clip " << clip.name << ":\n" << made.output;
        std::exit(1);
    }
    return path;
}

CompressionRequest requestFor(CompressionMode mode, VideoCodecChoice codec) {
    return CompressionRequest{mode,  codec, VideoContainerFormat::mp4, VideoResolutionCap::automatic, false,
                              MetadataPolicy::preserveTimeline, false, std::nullopt};
}

// The child side: one compress, its result on one line.
int compressOnce(const std::string& file, const std::string& mode, const std::string& codecName) {
    auto codec = fromRawValue<VideoCodecChoice>(codecName).value_or(VideoCodecChoice::hevc);
    CompressionMode compressionMode = mode == "archive"
                                          ? CompressionMode::archive(ArchiveQualityPreset::balanced)
                                          : CompressionMode::targetSize(TargetSizePreset::custom(std::stod(mode)));
    try {
        auto result = HardwareVideoCompressor().compress(file, requestFor(compressionMode, codec));
        std::cout << "RESULT " << result.compressedSizeBytes << " " << result.passesUsed << "\n";
        std::filesystem::remove(result.outputURL);
        return 0;
    } catch (const std::exception& error) {
        std::cout << "ERROR " << error.what() << "\n";
        return 1;
    }
}

std::vector<std::string> ffmpegCommand(const std::filesystem::path& source, const BitratePlan& plan,
                                       const std::filesystem::path& output, std::string_view preset) {
    auto choice = videoEncoderFor(plan.codec);
    int frameRate = static_cast<int>(std::lround(plan.targetFrameRate));
    auto rate = plan.videoBitRateBps;
    std::vector<std::string> argv{"ffmpeg", "-v", "error", "-y", "-nostdin", "-i", source.string(), "-vf",
                                  "fps=" + std::to_string(frameRate) + ",scale=" + std::to_string(plan.displayWidth) +
                                      ":" + std::to_string(plan.displayHeight),
                                  "-c:v", std::string(choice.encoder), "-preset", std::string(preset), "-b:v",
                                  std::to_string(rate), "-maxrate",
                                  std::to_string(static_cast<std::int64_t>(static_cast<double>(rate) * rateCapFactor)),
                                  "-bufsize",
                                  std::to_string(static_cast<std::int64_t>(static_cast<double>(rate) * rateBufferFactor)),
                                  "-g", std::to_string(std::max<long>(30, std::lround(plan.targetFrameRate * 2)))};
    if (plan.codec == VideoCodecChoice::hevc) argv.insert(argv.end(), {"-x265-params", "log-level=none", "-tag:v", "hvc1"});
    else argv.insert(argv.end(), {"-profile:v", "high"});
    argv.insert(argv.end(), {"-c:a", "aac", "-b:a", std::to_string(plan.audioBitRateBps), "-ar", "48000", "-ac", "2",
                             "-movflags", "+faststart", output.string()});
    return argv;
}

void speed(const std::filesystem::path& folder, int seconds) {
    std::cout << "\n== Transcode speed and memory: compress (archive balanced) against the ffmpeg command line ==\n";
    auto clip = makeClip(folder, clips(seconds)[2], 2, seconds);
    for (auto codec : {VideoCodecChoice::hevc, VideoCodecChoice::h264}) {
        HardwareVideoCompressor compressor;
        auto plan = compressor.previewPlan(compressor.inspect(clip),
                                           requestFor(CompressionMode::archive(ArchiveQualityPreset::balanced), codec));
        auto reference = folder / "reference.mp4";
        RunResult bestOurs, bestPeer;
        for (int round = 0; round < 2; ++round) {
            auto ours = run({selfPath(), "--compress", clip.string(), "archive", std::string(rawValue(codec))});
            auto peer = run(ffmpegCommand(clip, plan, reference, videoEncoderFor(codec).preset));
            if (ours.status != 0 || peer.status != 0) {
                std::cout << "a run failed:\n" << ours.output << peer.output;
                return;
            }
            if (round == 0 || ours.seconds < bestOurs.seconds) bestOurs = ours;
            if (round == 0 || peer.seconds < bestPeer.seconds) bestPeer = peer;
        }
        std::cout << rawValue(codec) << " " << plan.displayWidth << "x" << plan.displayHeight << "@"
                  << fixed(plan.targetFrameRate, 0) << " " << plan.videoBitRateBps << " bps, " << seconds << " s clip: "
                  << "ours " << fixed(bestOurs.seconds, 2) << " s, " << bestOurs.peakKilobytes / 1024 << " MB peak; "
                  << "ffmpeg " << fixed(bestPeer.seconds, 2) << " s, " << bestPeer.peakKilobytes / 1024
                  << " MB peak; time ratio " << fixed(bestOurs.seconds / bestPeer.seconds, 3) << "\n";
    }
}

void accuracy(const std::filesystem::path& folder, int seconds) {
    std::cout << "\n== Target-size accuracy (hevc, after the refining second pass) ==\n";
    // The clips are recorded intra-only at high quality, as screen and camera recorders write them,
    // so every target lies below the source's own rate and the budget decides.
    const std::vector<double> targets = {1, 2.5};
    int landed = 0, jobs = 0;
    auto clipList = clips(seconds);
    for (std::size_t index = 0; index < clipList.size(); ++index) {
        auto clip = makeClip(folder, clipList[index], static_cast<int>(index), seconds);
        for (double target : targets) {
            auto ours = run({selfPath(), "--compress", clip.string(), fixed(target, 1), "hevc"});
            long long bytes = 0;
            int passes = 0;
            if (std::sscanf(ours.output.c_str() + std::max<std::size_t>(0, ours.output.find("RESULT")), "RESULT %lld %d",
                            &bytes, &passes) != 2) {
                std::cout << clipList[index].name << ", " << target << " MB: failed: " << ours.output;
                continue;
            }
            double share = static_cast<double>(bytes) / (target * 1'000'000);
            ++jobs;
            if (share <= 1) ++landed;
            std::cout << clipList[index].name << ", " << fixed(target, 1) << " MB: " << bytes << " bytes, "
                      << fixed(share * 100, 1) << " % of the target, " << passes << " pass(es), "
                      << fixed(ours.seconds, 1) << " s\n";
        }
    }
    std::cout << landed << " of " << jobs << " jobs at or under their target\n";
}

void presets(const std::filesystem::path& folder, int seconds) {
    std::cout << "\n== Encoder presets at one bit rate (ffmpeg command line, same libraries) ==\n";
    auto clipList = clips(seconds);
    for (std::size_t index : {std::size_t{0}, std::size_t{2}}) {
        auto clip = makeClip(folder, clipList[index], static_cast<int>(index), seconds);
        HardwareVideoCompressor compressor;
        auto plan = compressor.previewPlan(compressor.inspect(clip),
                                           requestFor(CompressionMode::targetSize(TargetSizePreset::custom(5)),
                                                      VideoCodecChoice::hevc));
        for (const char* preset : {"ultrafast", "superfast", "veryfast", "faster", "fast"}) {
            auto output = folder / "preset.mp4";
            auto encoded = run(ffmpegCommand(clip, plan, output, preset));
            if (encoded.status != 0) continue;
            auto measured = run({"ffmpeg", "-nostdin", "-i", output.string(), "-i", clip.string(), "-lavfi",
                                 "[1:v]fps=" + std::to_string(std::lround(plan.targetFrameRate)) + ",scale=" +
                                     std::to_string(plan.displayWidth) + ":" + std::to_string(plan.displayHeight) +
                                     "[ref];[0:v][ref]ssim",
                                 "-f", "null", "-"});
            std::string ssim = "?";
            if (auto at = measured.output.rfind("All:"); at != std::string::npos) ssim = measured.output.substr(at + 4, 8);
            double share = static_cast<double>(std::filesystem::file_size(output)) / (5 * 1'000'000.0);
            std::cout << clipList[index].name << ", " << preset << ": " << fixed(encoded.seconds, 2) << " s, size "
                      << fixed(share * 100, 1) << " % of 5 MB, SSIM " << ssim << "\n";
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 5 && std::strcmp(argv[1], "--compress") == 0) return compressOnce(argv[2], argv[3], argv[4]);
    std::cout << std::unitbuf; // each line as soon as it is measured
    std::string what = argc >= 2 ? argv[1] : "all";
    int seconds = 20;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atoi(argv[i + 1]);

    auto folder = temporaryDirectory() / ("Tamsio_Bench_" + uuidPrefix(8));
    std::filesystem::create_directory(folder);
    std::cout << "clips of " << seconds << " s at 1920x1080, 30 fps; " << std::thread::hardware_concurrency()
              << " hardware threads\n";
    if (what == "speed" || what == "all") speed(folder, seconds);
    if (what == "accuracy" || what == "all") accuracy(folder, seconds);
    if (what == "presets" || what == "all") presets(folder, seconds);
    std::filesystem::remove_all(folder);
    return 0;
}
