#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace TamsioTest {

// A 16-bit PCM WAV file of exactly `frames` sample frames, written directly: a tone per channel
// (440 Hz, 660 Hz, ...), with a little noise so that an encoder has work to do.
void writeToneWAV(const std::filesystem::path& path, long frames, int channels, int sampleRate = 48'000);

// Runs `ffmpeg -y <arguments> <path>` quietly and fails the test when it fails.
void makeWithFFmpeg(const std::filesystem::path& path, const std::vector<std::string>& arguments);

struct ProbedStream {
    std::string codecType;
    std::string codecName;
    int sampleRate = 0;
    int channels = 0;
    long bitRate = 0;
    double durationSeconds = 0;
};

// The streams of a media file as ffprobe reads them.
std::vector<ProbedStream> probeStreams(const std::filesystem::path& path);

// The file's sound decoded to mono 16-bit samples at 8 kHz.
std::vector<short> decodeToMono8k(const std::filesystem::path& path);

// Root mean square of samples [from, to), full scale 1.
double rootMeanSquare(const std::vector<short>& samples, std::size_t from, std::size_t to);

} // namespace TamsioTest
