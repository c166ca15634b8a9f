// The video engine against the ffmpeg command line on the same libraries, in one run:
//   transcode_benchmark [speed|accuracy|presets|all] [--seconds N]
// speed:    `tamsio-cli shrink FILE --format hevc` end to end, as users run it, against the ffmpeg
//           command line doing the same work (encoder, preset, bit rates, size, frame rate, rate
//           cap, AAC), on a 1080p60 screen recording and a 720p30 camera clip, with every core and
//           with two. x265 moves its worker threads onto every processor of their memory node, out
//           of a `taskset` mask, so two cores means a cpuset cgroup (as root) when one can be
//           made, else taskset -c 0,1 with a warning when the runs used more than two cores.
//           Runs alternate (ours, ffmpeg, ours, ...); it prints the
//           median of the paired wall-time ratios, each side's best time, CPU use, peak memory and
//           SSIM against the source, and the machine's load average before and after.
// accuracy: target-size jobs over clips of different content; how many land at or under the
//           target and their size as a share of it.
// presets:  the encoder presets at one bit rate (time, achieved rate, SSIM) behind the choice in
//           VideoEncoderTable.h.
// Clips are made with ffmpeg's test sources at start and removed at the end.
#include "VideoCore/Engine/HardwareVideoCompressor.h"
#include "VideoCore/Platform/FFmpeg/Write/VideoEncoderTable.h"
#include "VideoCore/Platform/System/TemporaryFiles.h"
#include "VideoCore/Support/NumberFormat.h"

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
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Spawns ffmpeg, the command-line tool and this same binary as child processes and compares them
// by wall time, CPU time and peak memory. `run` does all the spawning: it merges each child's
// standard output and error into one string and takes the timings from `wait4`. Every clip is made
// at start with ffmpeg's lavfi sources in one temporary folder. `speed` times the CLI against an
// ffmpeg command built by `ffmpegCommand` from the engine's own `previewPlan`, so both sides
// encode to the same size, frame rate and bit rates. `accuracy` starts this binary again in
// `--compress` mode for each job and reads the `RESULT` line that child prints. `main` checks for
// that child mode before anything else, so a child never makes a folder or prints a header.
extern char** environ;

using namespace VideoCore;

namespace {

// The defaults come back unchanged when the pipe or the spawn fails, so a status of -1 means no
// program ran or it did not exit normally (for example, it was killed by a signal).
struct RunResult {
    int status = -1;
    double seconds = 0;
    double cpuSeconds = 0; // user and system time of the process and its children
    // `ru_maxrss` is in kilobytes on Linux; `describe` divides it by 1024 to show megabytes.
    long peakKilobytes = 0;
    std::string output; // standard output and standard error together
};

// Runs a program without a shell and measures it the way the kernel accounts for it.
RunResult run(const std::vector<std::string>& argv) {
    // With O_CLOEXEC on both ends, the child keeps only the copies that `adddup2` puts on
    // descriptors 1 and 2, because `dup2` clears the flag on the new descriptor.
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    std::vector<char*> arguments;
    // `posix_spawnp` takes `char* const[]`; the strings in `argv` outlive the call, so pointing
    // into them is enough.
    for (const auto& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);

    RunResult result;
    // The clock starts before the spawn, so each child's wall time includes its start-up, the same
    // for every contender.
    auto start = std::chrono::steady_clock::now();
    pid_t pid;
    // The `p` variant searches PATH, so "ffmpeg" and "taskset" resolve as they would in a shell.
    // `environ` passes this process's environment on to the child.
    int spawned = posix_spawnp(&pid, arguments[0], &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must close its own write end, or `read` below would never see end of file and the
    // loop would block forever.
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        return result;
    }
    // The pipe is drained to end of file before waiting, so a child with a lot of output never
    // stalls on a full pipe. A read interrupted by a signal is retried.
    char buffer[4096];
    ssize_t got;
    while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR))
        if (got > 0) result.output.append(buffer, static_cast<std::size_t>(got));
    close(pipeEnds[0]);
    int status = 0;
    rusage usage{};
    // `wait4` reaps the child and fills `usage` with its resource use; a wait interrupted by a
    // signal is retried.
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.peakKilobytes = usage.ru_maxrss;
    // Seconds and microseconds are summed apart: 1 s 600000 µs of user time plus 0 s 500000 µs of
    // system time gives 1 + 1.1 = 2.1 s.
    result.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return result;
}

// Linux only. The path is used to start this binary in `--compress` mode and to find the CLI next
// to the build.
std::string selfPath() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

std::string fixed(double value, int places) { return formatFixed(value, places); }

// Every `drawtext` filter below loads this font, so clip making depends on that file being
// installed.
const std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct Clip {
    std::string name;
    std::string source; // lavfi video source and filters
};

// Three 1080p30 sources whose length comes from `seconds`. The scrolling clip keeps its `TEXTFILE`
// placeholder until `withTextFile` fills it in, and `y='h-t*160'` moves the text up 160 pixels a
// second.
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

// A lavfi source with its TEXTFILE placeholder pointing at 400 lines of text in `folder`.
std::string withTextFile(const std::filesystem::path& folder, std::string source) {
    // The text is written once per folder and reused by every later clip that needs it.
    auto textFile = folder / "text.txt";
    if (!std::filesystem::exists(textFile)) {
        std::string text;
        for (int line = 0; line < 400; ++line)
            text += "Line " + std::to_string(line) + ": the quick brown fox jumps over the lazy dog, 0123456789.\n";
        FILE* file = std::fopen(textFile.c_str(), "w");
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
    // Only the first placeholder is replaced; 8 is the length of "TEXTFILE".
    if (auto at = source.find("TEXTFILE"); at != std::string::npos) source.replace(at, 8, textFile.string());
    return source;
}

std::filesystem::path makeClip(const std::filesystem::path& folder, const Clip& clip, int index, int seconds) {
    const std::string source = withTextFile(folder, clip.source);
    auto path = folder / ("clip" + std::to_string(index) + ".mp4");
    // `-g 1` with CRF 12 makes every frame a high-quality key frame. `-shortest` ends the file
    // with the shorter of the video and the sine tone. A failure ends the whole benchmark and
    // prints ffmpeg's output.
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

// The request is built field by field in declaration order, so any change to
// `CompressionRequest`'s fields has to be made here too. `accuracy`'s child jobs and `presets`
// both use it.
CompressionRequest requestFor(CompressionMode mode, VideoCodecChoice codec) {
    return CompressionRequest{mode,  codec, VideoContainerFormat::mp4, VideoResolutionCap::automatic, false,
                              MetadataPolicy::preserveTimeline, false, std::nullopt};
}

// The child side: one compress, its result on one line.
int compressOnce(const std::string& file, const std::string& mode, const std::string& codecName) {
    // An unknown codec name falls back to hevc. `mode` is either "archive" or a target in MB, as
    // `accuracy` passes it (for example "2.5").
    auto codec = fromRawValue<VideoCodecChoice>(codecName).value_or(VideoCodecChoice::hevc);
    CompressionMode compressionMode = mode == "archive"
                                          ? CompressionMode::archive(ArchiveQualityPreset::balanced)
                                          : CompressionMode::targetSize(TargetSizePreset::custom(std::stod(mode)));
    try {
        auto result = HardwareVideoCompressor().compress(file, requestFor(compressionMode, codec));
        // `accuracy` parses exactly this format. The output file is deleted, so only its size
        // reaches the parent.
        std::cout << "RESULT " << result.compressedSizeBytes << " " << result.passesUsed << "\n";
        std::filesystem::remove(result.outputURL);
        return 0;
    } catch (const std::exception& error) {
        // This line has no `RESULT`, so the parent reports the job as failed.
        std::cout << "ERROR " << error.what() << "\n";
        return 1;
    }
}

std::vector<std::string> ffmpegCommand(const std::filesystem::path& source, const BitratePlan& plan,
                                       const std::filesystem::path& output, std::string_view preset) {
    // The encoder and the rate cap and buffer factors come from the same table the engine uses, so
    // ffmpeg is held to the engine's rate rules.
    auto choice = videoEncoderFor(plan.codec);
    // A 59.94 fps plan gives `fps=60`. The GOP is two seconds, but never under 30 frames: 59.94
    // fps gives 120, 30 fps gives 60 and 10 fps gives 30.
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
    // For HEVC, x265's own logging is silenced and the stream is tagged `hvc1`; any other codec
    // gets H.264 High profile.
    if (plan.codec == VideoCodecChoice::hevc) argv.insert(argv.end(), {"-x265-params", "log-level=none", "-tag:v", "hvc1"});
    else argv.insert(argv.end(), {"-profile:v", "high"});
    // Audio is resampled to 48 kHz stereo AAC at the plan's rate, and `+faststart` moves the movie
    // header to the front.
    argv.insert(argv.end(), {"-c:a", "aac", "-b:a", std::to_string(plan.audioBitRateBps), "-ar", "48000", "-ac", "2",
                             "-movflags", "+faststart", output.string()});
    return argv;
}

// The clips users shrink most: a screen recording at 60 fps, as recorders write it (H.264 at about
// 16 Mbps), and a camera clip; both with sound.
struct UserClip {
    std::string name;
    std::string video; // lavfi source and filters
    // An ffmpeg rate string such as "16M", used as the average rate, the cap and the buffer alike.
    std::string bitRate;
    // The length of this clip in seconds; the camera clip is twice the requested length.
    int seconds;
};

// The screen recording scrolls the shared text at 120 pixels a second under a boxed running clock.
std::vector<UserClip> userClips(int seconds) {
    const std::string d = std::to_string(seconds);
    return {
        {"1080p60 screen recording, H.264 16 Mbps + AAC",
         "color=c=0xf2f2f2:s=1920x1080:r=60:d=" + d + ",drawtext=fontfile=" + font +
             ":textfile=TEXTFILE:fontsize=30:line_spacing=10:x=80:y='h-t*120',drawtext=fontfile=" + font +
             ":text='%{pts\\:hms}':fontsize=40:x=1500:y=40:box=1:boxcolor=white",
         "16M", seconds},
        {"720p30 camera clip, H.264 9 Mbps + AAC", "testsrc2=s=1280x720:r=30:d=" + d + ",noise=alls=14:allf=t+u",
         "9M", seconds * 2},
    };
}

std::filesystem::path makeUserClip(const std::filesystem::path& folder, const UserClip& clip, int index) {
    const std::string source = withTextFile(folder, clip.video);
    auto path = folder / ("user" + std::to_string(index) + ".mp4");
    const std::string rate = clip.bitRate;
    // Setting the maxrate and bufsize equal to the bit rate keeps the clip close to that rate
    // throughout.
    auto made = run({"ffmpeg", "-v", "error", "-y", "-nostdin", "-f", "lavfi", "-i", source, "-f", "lavfi", "-i",
                     "sine=frequency=440:sample_rate=48000:duration=" + std::to_string(clip.seconds), "-c:v",
                     "libx264", "-preset", "veryfast", "-b:v", rate, "-maxrate", rate, "-bufsize", rate,
                     "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "128k", "-ac", "2", "-shortest", path.string()});
    if (made.status != 0) {
        std::cerr << "cannot make the clip " << clip.name << ":\n" << made.output;
        std::exit(1);
    }
    return path;
}

// SSIM of `encoded` against the source at the plan's rate and size ("?" when it cannot be read).
std::string ssimAgainst(const std::filesystem::path& encoded, const std::filesystem::path& source,
                        const BitratePlan& plan) {
    // The source is resampled to the plan's frame rate and size first, so the ssim filter compares
    // frames that line up. The summary arrives on standard error, which `run` has merged into
    // `output`.
    auto measured = run({"ffmpeg", "-nostdin", "-i", encoded.string(), "-i", source.string(), "-lavfi",
                         "[1:v]fps=" + std::to_string(std::lround(plan.targetFrameRate)) + ",scale=" +
                             std::to_string(plan.displayWidth) + ":" + std::to_string(plan.displayHeight) +
                             "[ref];[0:v][ref]ssim",
                         "-f", "null", "-"});
    auto at = measured.output.rfind("All:");
    // The last "All:" is taken, and then the 8 characters that follow it.
    return at == std::string::npos ? "?" : measured.output.substr(at + 4, 8);
}

std::string loadAverage() {
    double load[3] = {0, 0, 0};
    // `getloadavg` returns how many values it filled in; any number other than 3 gives "?".
    if (getloadavg(load, 3) != 3) return "?";
    return fixed(load[0], 2) + " " + fixed(load[1], 2) + " " + fixed(load[2], 2);
}

std::string cliPath() {
    // By default the CLI is two directories above this binary: `/b/bench/transcode_benchmark`
    // gives `/b/TamsioCLI/tamsio-cli`. The TAMSIO_CLI variable overrides that.
    auto beside = std::filesystem::path(selfPath()).parent_path().parent_path() / "TamsioCLI" / "tamsio-cli";
    if (const char* given = std::getenv("TAMSIO_CLI")) return given;
    return beside.string();
}

// While it lives, this process and the programs it starts run on processors 0 and 1 only: a
// cpuset cgroup of its own, which also binds threads that set their own affinity. Nothing when
// the cgroup cannot be made (not root, no cpuset hierarchy); `active()` says which.
class TwoCoreCpuset {
public:
    // `create_directory` returns false when the group already exists or cannot be made, and
    // `group_` then stays empty. A cpuset needs both `cpus` and `mems` set before a process can
    // join, so `cgroup.procs` is written last. The processes this one starts afterwards start
    // inside the group.
    TwoCoreCpuset() {
        const std::filesystem::path root = "/sys/fs/cgroup/cpuset";
        const auto group = root / ("tamsio-bench-" + std::to_string(getpid()));
        std::error_code error;
        if (!std::filesystem::create_directory(group, error)) return;
        // `group_` is set before the writes, so the destructor removes a half-configured group
        // too.
        group_ = group;
        active_ = writeFile(group / "cpuset.cpus", "0-1") &&
                  writeFile(group / "cpuset.mems", readFile(root / "cpuset.mems")) &&
                  writeFile(group / "cgroup.procs", std::to_string(getpid()));
    }
    ~TwoCoreCpuset() {
        if (group_.empty()) return;
        // The process returns to the root group first, because a cgroup that still has members
        // cannot be removed. A failed removal is ignored.
        writeFile("/sys/fs/cgroup/cpuset/cgroup.procs", std::to_string(getpid()));
        std::error_code error;
        std::filesystem::remove(group_, error);
    }
    // Copies are deleted: two copies would both move the process and remove the same group.
    TwoCoreCpuset(const TwoCoreCpuset&) = delete;
    TwoCoreCpuset& operator=(const TwoCoreCpuset&) = delete;

    bool active() const { return active_; }

private:
    // Reads at most 256 bytes and strips trailing newlines: "0\n" becomes "0". An unreadable file
    // gives "", which `writeFile` counts as a failure.
    static std::string readFile(const std::filesystem::path& path) {
        std::string text;
        if (FILE* file = std::fopen(path.c_str(), "r")) {
            char buffer[256];
            std::size_t got = std::fread(buffer, 1, sizeof buffer, file);
            text.assign(buffer, got);
            std::fclose(file);
        }
        while (!text.empty() && text.back() == '\n') text.pop_back();
        return text;
    }
    static bool writeFile(const std::filesystem::path& path, const std::string& text) {
        FILE* file = std::fopen(path.c_str(), "w");
        if (!file) return false;
        bool written = std::fputs(text.c_str(), file) >= 0;
        // `fclose` is checked because a write to a cgroup file can fail only when it is flushed;
        // empty text also counts as a failure.
        return std::fclose(file) == 0 && written && !text.empty();
    }

    std::filesystem::path group_;
    bool active_ = false;
};

std::string describe(const RunResult& run) {
    // The CPU share is CPU time over wall time: 8 s of CPU in 2 s of wall time shows 400 %.
    return fixed(run.seconds, 2) + " s, CPU " + fixed(run.cpuSeconds / run.seconds * 100, 0) + " %, " +
           std::to_string(run.peakKilobytes / 1024) + " MB peak";
}

void speed(const std::filesystem::path& folder, int seconds) {
    std::cout << "\n== shrink --format hevc end to end against the ffmpeg command line ==\n";
    const int rounds = 3;
    auto clipList = userClips(seconds);
    for (std::size_t index = 0; index < clipList.size(); ++index) {
        const auto& clip = clipList[index];
        auto source = makeUserClip(folder, clip, static_cast<int>(index));
        HardwareVideoCompressor compressor;
        CompressionRequest request{CompressionMode::archive(ArchiveQualityPreset::balanced), VideoCodecChoice::hevc,
                                   VideoContainerFormat::mp4, VideoResolutionCap::automatic, true,
                                   MetadataPolicy::stripLocationOnly, false, std::nullopt};
        // The plan is previewed from the inspected source; `ffmpegCommand` takes its size, frame
        // rate and bit rates from it.
        auto plan = compressor.previewPlan(compressor.inspect(source), request);
        std::cout << clip.name << ", " << clip.seconds << " s -> " << plan.displayWidth << "x" << plan.displayHeight
                  << "@" << fixed(plan.targetFrameRate, 0) << ", " << plan.videoBitRateBps << " bps\n";
        auto ours = folder / "ours.mp4";
        auto reference = folder / "reference.mp4";
        for (const char* cores : {"all", "0,1"}) {
            const bool twoCores = std::string_view(cores) != "all";
            // The cgroup exists only during the two-core pass and is torn down at the end of that
            // iteration, so the next clip's "all" pass runs unconfined.
            std::optional<TwoCoreCpuset> cpuset;
            std::vector<std::string> prefix;
            if (twoCores) {
                cpuset.emplace();
                // taskset is used only when the cgroup could not be made; otherwise the children
                // inherit the cgroup.
                if (!cpuset->active()) prefix = {"taskset", "-c", cores};
            }
            auto withPrefix = [&](std::vector<std::string> argv) {
                argv.insert(argv.begin(), prefix.begin(), prefix.end());
                return argv;
            };
            const std::string loadBefore = loadAverage();
            std::vector<double> ratios;
            RunResult bestOurs, bestPeer;
            for (int round = 0; round < rounds; ++round) {
                // `ours` is removed before each run, while the ffmpeg output is overwritten
                // through `-y`.
                std::filesystem::remove(ours);
                auto mine = run(withPrefix({cliPath(), "shrink", source.string(), "--format", "hevc", "--out",
                                            ours.string()}));
                auto peer = run(withPrefix(ffmpegCommand(source, plan, reference, videoEncoderFor(plan.codec).preset)));
                if (mine.status != 0 || peer.status != 0) {
                    std::cout << "a run failed:\n" << mine.output << peer.output;
                    return;
                }
                // Each round makes one pair of runs close together in time, so both see about the
                // same machine load.
                ratios.push_back(mine.seconds / peer.seconds);
                // The whole run is kept, so the CPU share and memory reported belong to the
                // fastest run.
                if (round == 0 || mine.seconds < bestOurs.seconds) bestOurs = mine;
                if (round == 0 || peer.seconds < bestPeer.seconds) bestPeer = peer;
            }
            std::sort(ratios.begin(), ratios.end());
            const char* confinement = !twoCores ? "" : cpuset->active() ? " (cpuset cgroup)" : " (taskset)";
            // With three rounds, the median is `ratios[1]` after sorting.
            std::cout << "  cores " << cores << confinement << ": time ratio " << fixed(ratios[ratios.size() / 2], 3) << " (median of "
                      << rounds << " alternating pairs; " << fixed(ratios.front(), 3) << "-" << fixed(ratios.back(), 3)
                      << ")\n    ours   " << describe(bestOurs) << ", SSIM " << ssimAgainst(ours, source, plan)
                      << ", " << std::filesystem::file_size(ours) << " bytes\n    ffmpeg " << describe(bestPeer)
                      << ", SSIM " << ssimAgainst(reference, source, plan) << ", "
                      << std::filesystem::file_size(reference) << " bytes\n    load average " << loadBefore
                      << " before, " << loadAverage() << " after\n";
            // 2.2 leaves a little room above two cores: 25 s of CPU in 10 s of wall time triggers
            // the warning.
            if (twoCores && (bestOurs.cpuSeconds > 2.2 * bestOurs.seconds || bestPeer.cpuSeconds > 2.2 * bestPeer.seconds))
                std::cout << "    warning: the runs used more than two cores; run as root to confine them\n";
        }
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
            // Each job is a fresh process of this binary in child mode, so every job is timed on
            // its own, apart from the others.
            auto ours = run({selfPath(), "--compress", clip.string(), fixed(target, 1), "hevc"});
            long long bytes = 0;
            int passes = 0;
            // A job counts only when both numbers parse; otherwise it is printed as failed and
            // left out of `jobs`.
            if (std::sscanf(ours.output.c_str() + std::max<std::size_t>(0, ours.output.find("RESULT")), "RESULT %lld %d",
                            &bytes, &passes) != 2) {
                std::cout << clipList[index].name << ", " << target << " MB: failed: " << ours.output;
                continue;
            }
            // Targets are in units of 10^6 bytes: 2,400,000 bytes against 2.5 gives 0.96, which
            // lands.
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
    // Only the screen recording and the noisy camera clip are used; the scrolling clip is skipped.
    for (std::size_t index : {std::size_t{0}, std::size_t{2}}) {
        auto clip = makeClip(folder, clipList[index], static_cast<int>(index), seconds);
        HardwareVideoCompressor compressor;
        auto plan = compressor.previewPlan(compressor.inspect(clip),
                                           requestFor(CompressionMode::targetSize(TargetSizePreset::custom(5)),
                                                      VideoCodecChoice::hevc));
        // Every preset uses the same 5 MB plan, so only the preset changes. A failed encode is
        // skipped without a line, and each encode overwrites the same output.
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
            // The 5 here must match the `custom(5)` target above.
            double share = static_cast<double>(std::filesystem::file_size(output)) / (5 * 1'000'000.0);
            std::cout << clipList[index].name << ", " << preset << ": " << fixed(encoded.seconds, 2) << " s, size "
                      << fixed(share * 100, 1) << " % of 5 MB, SSIM " << ssim << "\n";
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    // Child mode, with the file, the mode and the codec name as arguments.
    if (argc >= 5 && std::strcmp(argv[1], "--compress") == 0) return compressOnce(argv[2], argv[3], argv[4]);
    std::cout << std::unitbuf; // each line as soon as it is measured
    std::string what = argc >= 2 ? argv[1] : "all";
    int seconds = 20;
    // `--seconds` may appear at any position; `atoi` turns text that is not a number into 0.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atoi(argv[i + 1]);

    auto folder = temporaryDirectory() / ("Tamsio_Bench_" + uuidPrefix(8));
    std::filesystem::create_directory(folder);
    std::cout << "clips of " << seconds << " s; " << std::thread::hardware_concurrency()
              << " hardware threads\n";
    if (what == "speed" || what == "all") speed(folder, seconds);
    if (what == "accuracy" || what == "all") accuracy(folder, seconds);
    if (what == "presets" || what == "all") presets(folder, seconds);
    std::filesystem::remove_all(folder);
    return 0;
}
