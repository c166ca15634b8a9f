// Runs one video compression by hand and prints what came of it:
//   video_compress_driver FILE MODE [--codec hevc|h264] [--container mp4|mov] [--cap CAP]
//                         [--policy POLICY] [--preview SECONDS] [--reject] [--high-frame-rate]
// MODE is archive:highQuality|balanced|maxSpace or target:discord10MB|whatsapp16MB|email25MB|<megabytes>.
#include "VideoCore/Engine/HardwareVideoCompressor.h"
#include "VideoCore/Models/VideoCompressionError.h"
#include "VideoCore/Support/NumberFormat.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

using namespace VideoCore;

namespace {

// Prints the usage line and ends the process with status 2. That keeps bad arguments apart from
// status 1, which main returns when compression throws. Being noreturn lets parseRaw and parseMode
// stop without a return value.
[[noreturn]] void usage() {
    std::cerr << "usage: video_compress_driver FILE archive:PRESET|target:PRESET [--codec C] [--container C] "
                 "[--cap CAP] [--policy P] [--preview SECONDS] [--reject] [--high-frame-rate]\n";
    std::exit(2);
}

// Maps an option's raw text to enum E through fromRawValue. An empty optional means the text names
// no value of E, so it is reported and the process ends. The function therefore never returns
// without a value.
template <typename E>
E parseRaw(const std::string& text) {
    if (auto value = fromRawValue<E>(text)) return *value;
    std::cerr << "unknown value: " << text << "\n";
    usage();
}

CompressionMode parseMode(const std::string& text) {
    // Splits at the first colon, so "target:12.5" gives kind "target" and value "12.5". Text with
    // no colon ends in usage.
    auto colon = text.find(':');
    if (colon == std::string::npos) usage();
    std::string kind = text.substr(0, colon), value = text.substr(colon + 1);
    // Archive preset names go through parseRaw like the other enum options, so an unknown name
    // exits there.
    if (kind == "archive") return CompressionMode::archive(parseRaw<ArchiveQualityPreset>(value));
    if (kind != "target") usage();
    if (value == "discord10MB") return CompressionMode::targetSize(TargetSizePreset::discord10MB());
    if (value == "whatsapp16MB") return CompressionMode::targetSize(TargetSizePreset::whatsapp16MB());
    if (value == "email25MB") return CompressionMode::targetSize(TargetSizePreset::email25MB());
    // Any target value other than the three named presets is read as megabytes. strtod takes the
    // leading number and gives 0 when there is none, so "target:abc" passes custom(0) instead of
    // failing here.
    return CompressionMode::targetSize(TargetSizePreset::custom(std::strtod(value.c_str(), nullptr)));
}

} // namespace

int main(int argc, char** argv) {
    // FILE and MODE are positional and both required before any option.
    if (argc < 3) usage();
    // Defaults that the options below may overwrite: hevc in mp4, an automatic cap and
    // preserveTimeline metadata. Both flags start false, and the preview window starts empty.
    CompressionRequest request{parseMode(argv[2]),
                               VideoCodecChoice::hevc,
                               VideoContainerFormat::mp4,
                               VideoResolutionCap::automatic,
                               false,
                               MetadataPolicy::preserveTimeline,
                               false,
                               std::nullopt};
    // Options may come in any order, and a repeated option keeps its last value. An unknown option
    // ends in usage.
    for (int i = 3; i < argc; ++i) {
        std::string option = argv[i];
        // Consumes the following argument by advancing i, so the loop does not read it again as an
        // option. An option given last with no value ends in usage.
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) usage();
            return argv[++i];
        };
        // --preview is read with strtod like the custom target, so a non-numeric value becomes 0
        // seconds instead of an error.
        if (option == "--codec") request.codec = parseRaw<VideoCodecChoice>(next());
        else if (option == "--container") request.container = parseRaw<VideoContainerFormat>(next());
        else if (option == "--cap") request.resolutionCap = parseRaw<VideoResolutionCap>(next());
        else if (option == "--policy") request.metadataPolicy = parseRaw<MetadataPolicy>(next());
        else if (option == "--preview") request.previewWindowSeconds = std::strtod(next().c_str(), nullptr);
        else if (option == "--reject") request.rejectIfNotSmaller = true;
        else if (option == "--high-frame-rate") request.preserveHighFrameRate = true;
        else usage();
    }

    try {
        HardwareVideoCompressor compressor;
        // Each progress report rewrites one stderr line through the carriage return, with three
        // decimals.
        auto result = compressor.compress(argv[1], request, [](double progress) {
            std::fprintf(stderr, "\rprogress %s", formatFixed(progress, 3).c_str());
        });
        // Ends the progress line, so the report that follows does not share it on a terminal.
        std::fprintf(stderr, "\n");
        const auto& plan = result.plan;
        std::cout << "output            " << result.outputURL.string() << "\n"
                  << "original bytes    " << result.originalSizeBytes << "\n"
                  << "compressed bytes  " << result.compressedSizeBytes << " (saved "
                  << formatFixed(result.savedPercent(), 1) << " %)\n"
                  << "elapsed seconds   " << formatFixed(result.elapsedSeconds, 2) << "\n"
                  << "passes used       " << result.passesUsed << "\n"
                  << "plan              " << plan.encodedWidth << "x" << plan.encodedHeight << " display "
                  << plan.displayWidth << "x" << plan.displayHeight << " @" << formatShortest(plan.targetFrameRate)
                  << " fps, video " << plan.videoBitRateBps << " bps, audio " << plan.audioBitRateBps << " bps, "
                  << rawValue(plan.codec) << "/" << rawValue(plan.container) << "\n"
                  << "estimate / limit  " << plan.estimatedOutputBytes << " / "
                  << (plan.targetMaxBytes ? std::to_string(*plan.targetMaxBytes) : "none") << "\n"
                  << "warnings         ";
        // Each warning follows a space on the label's line; with no warnings the label stands
        // alone.
        for (const auto& warning : plan.warnings) std::cout << " " << warning;
        std::cout << "\n"
                  << "GPS in source     " << (result.hadGPSInSource ? "yes" : "no") << ", in output "
                  << (result.hasGPSInOutput ? "yes" : "no") << "\n"
                  << "creation date     " << (result.preservedCreationDate ? "kept" : "none") << "\n"
                  << "preview           " << (result.wasPreview ? "yes" : "no") << "\n";
        return 0;
    } catch (const std::exception& error) {
        // The leading newline moves the message off a progress line that may still be open.
        std::fprintf(stderr, "\nError: %s\n", error.what());
        return 1;
    }
}
