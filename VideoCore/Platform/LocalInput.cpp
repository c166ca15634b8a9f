/*
 * Opens a local file for demuxing through the file: protocol, with a whitelist that admits only
 * that protocol, retrying transient failures.
 */
#include "VideoCore/Platform/LocalInput.h"

#include <string>

namespace VideoCore::ffmpeg {

InputFormatContext openLocalInput(const std::filesystem::path& path) {
    const std::string locator = "file:" + path.string();
    AVFormatContext* raw = nullptr;
    check(retryingTransient([&] {
        AVDictionary* options = nullptr;
        int set = av_dict_set(&options, "protocol_whitelist", "file", 0);
        Dictionary owner(options);
        if (set < 0) return set;
        // The options and pointer are rebuilt on each try, because avformat_open_input consumes
        // the dictionary and frees the context on failure.
        raw = nullptr;
        options = owner.release();
        int opened = avformat_open_input(&raw, locator.c_str(), nullptr, &options);
        owner.reset(options);
        return opened;
    }));
    return InputFormatContext(raw);
}

} // namespace VideoCore::ffmpeg
