#pragma once

#include "Fixtures/VideoFixtures.h"
#include "VideoCore/Models/MetadataPolicy.h"

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace TamsioTest {

// A phone-style recording turned a quarter for display, with sound and a QuickTime location,
// make ("Vendor") and creation date (2024-03-01T10:20:30Z).
VideoFixture phoneRecording(std::string codec = "libx264", std::string tag = {});

// A one-second studio recording, ProRes with 16-bit PCM stereo, which MPEG-4 cannot hold as it is.
VideoFixture proResRecording();

// What a metadata policy leaves of a phone recording's items.
struct MetadataPolicyCase {
    std::string name;
    VideoCore::MetadataPolicy policy;
    bool keepsLocation;
    bool keepsMakeAndDate;
};
inline void PrintTo(const MetadataPolicyCase& c, std::ostream* out) { *out << c.name; }
std::vector<MetadataPolicyCase> metadataPolicyCases();

// Checks with exiftool that `file` carries the phone recording's items that the case keeps, and
// none of the others.
void expectPhoneMetadata(const std::filesystem::path& file, const MetadataPolicyCase& expected);

// The md5 of every packet of the file's streams of one kind ("v" or "a"), as FFmpeg's stream hash
// gives it: equal hashes mean the compressed samples are bit for bit the same.
std::string streamHash(const std::filesystem::path& file, const std::string& kind);

// ffprobe's "key=value" lines for `entries` ("stream=codec_tag_string", "stream_side_data=rotation").
std::string probeEntries(const std::filesystem::path& file, const std::string& entries);

// The top-level box types of an MPEG-4 or QuickTime file, in file order.
std::vector<std::string> topLevelBoxes(const std::filesystem::path& file);

// The bytes of `source` up to the start of its sample data, plus `fraction` of that data. With the
// index in front (makeFastStartCopy) the cut-off copy still opens and lists samples it lacks.
std::filesystem::path makeCutOffCopy(const std::filesystem::path& source, const std::filesystem::path& path,
                                     double fraction);

} // namespace TamsioTest
