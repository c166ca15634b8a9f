/*
 * Helpers for audio tests. They write a WAV file byte by byte, run ffmpeg and ffprobe through
 * runTool, parse ffprobe's key=value stream listing, and decode sound to measure its loudness.
 * Tone files are deterministic because the noise comes from a fixed-seed linear congruential
 * generator.
 */
#include "Fixtures/AudioFixtures.h"

#include "Fixtures/Process.h"
#include "Fixtures/TemporaryFolder.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <sstream>

namespace TamsioTest {

namespace {

// Writes the low `size` bytes of value, least significant first, as the RIFF header fields
// require.
void appendLittleEndian(std::string& bytes, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

} // namespace

void writeToneWAV(const std::filesystem::path& path, long frames, int channels, int sampleRate) {
    // Each 16-bit sample takes 2 bytes; for example, 48,000 frames × 2 channels × 2 = 192,000 data
    // bytes.
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(frames) * static_cast<std::uint32_t>(channels) * 2;
    std::string bytes = "RIFF";
    // The RIFF size counts everything after this field: 4 bytes for "WAVE", a 24-byte fmt chunk
    // and an 8-byte data header make 36, plus the samples.
    appendLittleEndian(bytes, 36 + dataBytes, 4);
    bytes += "WAVEfmt ";
    appendLittleEndian(bytes, 16, 4);
    appendLittleEndian(bytes, 1, 2); // PCM
    appendLittleEndian(bytes, static_cast<std::uint32_t>(channels), 2);
    appendLittleEndian(bytes, static_cast<std::uint32_t>(sampleRate), 4);
    // Byte rate is sampleRate × channels × 2 and block align is channels × 2. Stereo at 48 kHz
    // gives 192,000 bytes per second and 4-byte frames.
    appendLittleEndian(bytes, static_cast<std::uint32_t>(sampleRate * channels * 2), 4);
    appendLittleEndian(bytes, static_cast<std::uint32_t>(channels * 2), 2);
    appendLittleEndian(bytes, 16, 2);
    bytes += "data";
    appendLittleEndian(bytes, dataBytes, 4);
    bytes.reserve(bytes.size() + dataBytes);

    // A fixed seed makes every run write identical bytes. Each step is a linear congruential
    // update that wraps modulo 2^32 through uint32 arithmetic.
    std::uint32_t noise = 12345;
    for (long frame = 0; frame < frames; ++frame) {
        const double t = static_cast<double>(frame) / sampleRate;
        for (int channel = 0; channel < channels; ++channel) {
            noise = noise * 1664525u + 1013904223u;
            // The top 16 bits of the state become noise of about ±0.025. Added to a 0.4 sine, a
            // sample stays within ±0.425 and well below full scale.
            const double grain = (static_cast<double>(noise >> 16) / 65535.0 - 0.5) * 0.05;
            // Each channel gets its own pitch: 440 Hz, 660 Hz, 880 Hz and so on.
            const double value = 0.4 * std::sin(2 * std::numbers::pi * (440.0 + 220.0 * channel) * t) + grain;
            // The value is rounded to int16 and then reinterpreted as uint16, so negative samples
            // are written as two's complement bytes.
            appendLittleEndian(bytes, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(value * 32767))), 2);
        }
    }
    writeFile(path, bytes);
}

void makeWithFFmpeg(const std::filesystem::path& path, const std::vector<std::string>& arguments) {
    // -nostdin keeps ffmpeg from reading the terminal, -y overwrites an existing file, and the
    // path goes last as the output.
    std::vector<std::string> argv{"ffmpeg", "-nostdin", "-loglevel", "error", "-y"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    argv.push_back(path.string());
    runTool(argv);
}

std::vector<ProbedStream> probeStreams(const std::filesystem::path& path) {
    auto result = runTool({"ffprobe", "-v", "error", "-show_entries",
                           "stream=codec_type,codec_name,sample_rate,channels,bit_rate,duration", "-of",
                           "default=noprint_wrappers=0", path.string()});
    std::vector<ProbedStream> streams;
    std::istringstream lines(result.out);
    std::string line;
    // A [STREAM] line opens a new record. Lines before the first record, or without '=', are
    // skipped, and a value of N/A reads as 0.
    while (std::getline(lines, line)) {
        if (line == "[STREAM]") streams.emplace_back();
        auto equals = line.find('=');
        if (streams.empty() || equals == std::string::npos) continue;
        const std::string key = line.substr(0, equals), value = line.substr(equals + 1);
        auto& stream = streams.back();
        auto number = [&] { return value == "N/A" ? 0.0 : std::stod(value); };
        if (key == "codec_type") stream.codecType = value;
        else if (key == "codec_name") stream.codecName = value;
        else if (key == "sample_rate") stream.sampleRate = static_cast<int>(number());
        else if (key == "channels") stream.channels = static_cast<int>(number());
        else if (key == "bit_rate") stream.bitRate = static_cast<long>(number());
        else if (key == "duration") stream.durationSeconds = number();
    }
    return streams;
}

std::vector<short> decodeToMono8k(const std::filesystem::path& path) {
    auto result = runTool({"ffmpeg", "-nostdin", "-loglevel", "error", "-i", path.string(), "-ac", "1", "-ar", "8000",
                           "-f", "s16le", "-"});
    // ffmpeg writes raw little-endian 16-bit samples to stdout. Halving the byte count drops a
    // stray trailing byte.
    std::vector<short> samples(result.out.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<short>(static_cast<unsigned char>(result.out[2 * i]) |
                                        static_cast<unsigned char>(result.out[2 * i + 1]) << 8);
    return samples;
}

double rootMeanSquare(const std::vector<short>& samples, std::size_t from, std::size_t to) {
    // to is clamped to the sample count, and an empty or reversed range gives 0. Dividing by 32768
    // sets full scale to 1.
    to = std::min(to, samples.size());
    if (from >= to) return 0;
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += (samples[i] / 32768.0) * (samples[i] / 32768.0);
    return std::sqrt(sum / static_cast<double>(to - from));
}

} // namespace TamsioTest
