#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace TamsioTest {

// The md5 of every packet of the file's streams of one kind ("v" or "a"), as FFmpeg's stream hash
// gives it: equal hashes mean the compressed samples are bit for bit the same.
std::string streamHash(const std::filesystem::path& file, const std::string& kind);

// ffprobe's "key=value" lines for `entries` ("stream=codec_tag_string", "stream_side_data=rotation").
std::string probeEntries(const std::filesystem::path& file, const std::string& entries);

// The top-level box types of an MPEG-4 or QuickTime file, in file order.
std::vector<std::string> topLevelBoxes(const std::filesystem::path& file);

// A stream copy of `source` with the movie header in front of the samples, so that a cut-off copy
// of it still opens and lists samples it lacks.
std::filesystem::path makeFastStartCopy(const std::filesystem::path& source, const std::filesystem::path& path);

// The bytes of `source` up to the start of its sample data, plus `fraction` of that data.
std::filesystem::path makeCutOffCopy(const std::filesystem::path& source, const std::filesystem::path& path,
                                     double fraction);

// The names of the files in `folder` whose names start with `prefix`.
std::vector<std::string> filesStartingWith(const std::filesystem::path& folder, const std::string& prefix);

} // namespace TamsioTest
