// Compares the audio compressor with the ffmpeg command line encoding the same sources with its
// native AAC encoder at the same bit rate and 48 kHz (-c:a aac -b:a R -ar 48000), side by side in
// one run: wall time (best of three), output bytes and the ratio of the two times (aim: <= 1.1).
//
// Usage: audio_vs_ffmpeg [work folder]   (default: a new folder in the temporary directory; the
// sources of an earlier run in that folder are reused)

#include "VideoCore/Audio/AudioCompressor.h"

#include "BenchProcess.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using TamsioBench::run;
using Clock = std::chrono::steady_clock;


struct Source {
    std::string name;
    std::vector<std::string> lavfiArguments; // how ffmpeg makes it
    VideoCore::AudioCompressionPreset preset;
};

template <typename Work>
double bestOfThree(Work work) {
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        auto start = Clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    fs::path folder =
        argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / ("audio-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);

    const std::string music = "anoisesrc=color=pink:amplitude=0.2:sample_rate=%R:duration=600";
    auto rate = [](std::string text, const char* r) { return text.replace(text.find("%R"), 2, r); };
    const std::vector<Source> sources{
        {"stereo-48k-10min.wav",
         {"-f", "lavfi", "-i", rate(music, "48000"), "-f", "lavfi", "-i", "sine=frequency=330:sample_rate=48000:duration=600",
          "-filter_complex", "[0:a][1:a]amerge=inputs=2[a]", "-map", "[a]"},
         VideoCore::AudioCompressionPreset::balanced},
        {"stereo-44k-10min.mp3",
         {"-f", "lavfi", "-i", rate(music, "44100"), "-f", "lavfi", "-i", "sine=frequency=330:sample_rate=44100:duration=600",
          "-filter_complex", "[0:a][1:a]amerge=inputs=2[a]", "-map", "[a]", "-c:a", "libmp3lame", "-b:a", "192k"},
         VideoCore::AudioCompressionPreset::highQuality},
        {"mono-voice-44k-10min.flac",
         {"-f", "lavfi", "-i", rate(music, "44100"), "-ac", "1"},
         VideoCore::AudioCompressionPreset::voiceCompact},
    };

    std::printf("Audio compressor vs ffmpeg -c:a aac -b:a R -ar 48000 (best of 3 wall-clock runs)\n");
    std::printf("%-28s %8s | %10s %8s | %10s %8s | %7s\n", "source", "rate", "ours B", "ours s", "ffmpeg B", "ffmpeg s",
                "ratio");
    for (const auto& source : sources) {
        const fs::path path = folder / source.name;
        if (!fs::exists(path)) {
            std::vector<std::string> make{"ffmpeg", "-nostdin", "-y"};
            make.insert(make.end(), source.lavfiArguments.begin(), source.lavfiArguments.end());
            make.push_back(path.string());
            if (run(make) != 0) {
                std::fprintf(stderr, "could not make %s\n", path.c_str());
                return 1;
            }
        }

        const VideoCore::AudioCompressionRequest request(source.preset, std::nullopt, false);
        std::int64_t oursBytes = 0, bitRate = 0;
        const double ours = bestOfThree([&] {
            auto result = VideoCore::AudioCompressor().compress(path, request);
            oursBytes = result.compressedSizeBytes;
            bitRate = result.bitRateBps;
            fs::remove(result.outputURL);
        });
        const fs::path peer = folder / (source.name + ".ffmpeg.m4a");
        const int channels = source.preset == VideoCore::AudioCompressionPreset::voiceCompact ? 1 : 2;
        const double theirs = bestOfThree([&] {
            run({"ffmpeg", "-nostdin", "-y", "-i", path.string(), "-vn", "-c:a", "aac", "-b:a", std::to_string(bitRate),
                 "-ar", "48000", "-ac", std::to_string(channels), peer.string()});
        });
        std::printf("%-28s %8lld | %10lld %8.2f | %10lld %8.2f | %7.2f\n", source.name.c_str(),
                    static_cast<long long>(bitRate), static_cast<long long>(oursBytes), ours,
                    static_cast<long long>(fs::file_size(peer)), theirs, ours / theirs);
    }
    std::printf("(sources kept in %s)\n", folder.c_str());
    return 0;
}
