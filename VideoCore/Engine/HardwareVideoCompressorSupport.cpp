// The small routines every video pass shares. None of them fails: each maps every problem to a
// fixed answer.
#include "VideoCore/Engine/HardwareVideoCompressor.h"

#include "VideoCore/Models/MetadataText.h"
#include "VideoCore/Models/VideoCompressionError.h"
#include "VideoCore/Platform/Media/AssetTrack.h"
#include "VideoCore/Platform/PlatformError.h"
#include "VideoCore/Platform/System/FileAttributes.h"

#include <algorithm>
#include <array>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace VideoCore {

namespace {

// Without a readable description the encoder's input is assumed to be stereo.
constexpr std::int64_t defaultChannelCount = 2;

// Platform codes of a session stopped because the app lost the foreground or its media services.
constexpr std::array<int, 4> backgroundInterruptionCodes{-11847, -12903, -12913, -12909};

bool isBackgroundCode(int code) {
    return std::find(backgroundInterruptionCodes.begin(), backgroundInterruptionCodes.end(), code) !=
           backgroundInterruptionCodes.end();
}

// An error seen as a platform error: its description, domain and code.
struct ErrorIdentity {
    std::string description;
    std::string domain;
    int code = 0;
};

std::string typeName(const std::exception& error) {
    const char* mangled = typeid(error).name();
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                          &std::free);
    return status == 0 && demangled ? demangled.get() : mangled;
}

// A platform error is itself; an engine error is its type with its case as code; any other error
// is its type with code 0.
ErrorIdentity identity(const std::exception& error) {
    if (const auto* platform = dynamic_cast<const PlatformError*>(&error))
        return {platform->what(), platform->domain(), platform->code()};
    int code = 0;
    if (const auto* engine = dynamic_cast<const VideoCompressionError*>(&error))
        code = static_cast<int>(engine->errorCase());
    return {error.what(), typeName(error), code};
}

} // namespace

std::int64_t HardwareVideoCompressor::detectAudioChannelCount(const AssetTrack& track) {
    if (track.formatDescriptions.empty()) return defaultChannelCount;
    const auto& channels = track.formatDescriptions.front().channelsPerFrame;
    if (!channels) return defaultChannelCount;
    return *channels == 0 ? 1 : *channels;
}

bool HardwareVideoCompressor::isBackgroundInterruption(const std::exception& error) {
    if (const auto* engine = dynamic_cast<const VideoCompressionError*>(&error);
        engine && engine->errorCase() == VideoCompressionError::Case::interruptedByBackground)
        return true;
    if (const auto* platform = dynamic_cast<const PlatformError*>(&error)) {
        if (isBackgroundCode(platform->code())) return true;
        if (platform->underlying() && isBackgroundCode(platform->underlying()->code())) return true;
    }
    std::string description = asciiLowercased(error.what());
    return description.find("interrupted") != std::string::npos || description.find("background") != std::string::npos;
}

std::string HardwareVideoCompressor::detailedError(const std::exception* error) {
    if (!error) return "Unknown encoder error";
    ErrorIdentity outer = identity(*error);
    std::string text = outer.description + " (" + outer.domain + " " + std::to_string(outer.code);
    const auto* platform = dynamic_cast<const PlatformError*>(error);
    if (platform && platform->underlying())
        text += " / " + platform->underlying()->domain() + " " + std::to_string(platform->underlying()->code());
    return text + ")";
}

} // namespace VideoCore
