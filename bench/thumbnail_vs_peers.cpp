// Wall time of the thumbnails the app asks for (640 pixels on the longer side) against the peer
// command-line tools on the same files, in one run: a 12-megapixel JPEG against `vipsthumbnail`,
// and the frame at 0.6 s of a 1080p recording against `ffmpeg -ss 0.6 -frames:v 1` scaled to
// the same size. Both peers write raw or uncompressed pixels, so no encoder is timed.
//
// The thumbnails are made in this process, as the app makes them; each peer is a process of its
// own, so its time includes starting up. The start-up alone (the tool printing its version) is
// measured too, and a second ratio leaves it out.
//
// Usage: thumbnail_vs_peers [photo.jpg recording.mp4]
// Without files, a 4000 x 3000 photo-like JPEG and a 10 s 1080p H.264 recording are made first.

#include "VideoCore/Thumbnail/MediaThumbnailer.h"

#include "BenchProcess.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using TamsioBench::run;

constexpr int maxPixelSize = 640;
// The best of a few runs: the least disturbed by whatever else the machine is doing.
constexpr int runsPerContender = 9;

double secondsOf(const std::function<void()>& work) {
    work(); // warm: libraries started, the file in the page cache
    return TamsioBench::bestWallSeconds(runsPerContender, work);
}

bool runQuietly(const std::vector<std::string>& argv) {
    std::string errors;
    if (run(argv, &errors) == 0) return true;
    std::fprintf(stderr, "%s failed: %s\n", argv[0].c_str(), errors.c_str());
    return false;
}

void report(const char* what, double ours, double peer, double peerStartUp) {
    std::printf("%-32s ours %7.1f ms   peer %7.1f ms (start-up %5.1f ms)   ratio %.2f   without start-up %.2f\n",
                what, ours * 1e3, peer * 1e3, peerStartUp * 1e3, ours / peer, ours / (peer - peerStartUp));
}

} // namespace

int main(int argc, char** argv) {
    fs::path folder = fs::temp_directory_path() / ("thumbnail-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    fs::path photo = argc > 2 ? fs::path(argv[1]) : folder / "photo.jpg";
    fs::path recording = argc > 2 ? fs::path(argv[2]) : folder / "recording.mp4";
    if (argc <= 2) {
        std::printf("making a 12 MP JPEG and a 10 s 1080p recording...\n");
        if (!runQuietly({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=4000x3000", "-vf",
                         "noise=alls=12:allf=t", "-frames:v", "1", "-q:v", "3", photo.string()}) ||
            !runQuietly({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30:duration=10",
                         "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", recording.string()}))
            return 1;
    }

    const std::string sink = (folder / "peer-output.v").string();
    bool made = true;
    double oursPhoto = secondsOf([&] { made = made && VideoCore::MediaThumbnailer::makeImageThumbnail(photo, maxPixelSize); });
    double peerPhoto = secondsOf([&] {
        made = made && runQuietly({"vipsthumbnail", photo.string(), "--size", std::to_string(maxPixelSize), "-o", sink});
    });
    double vipsStartUp = secondsOf([&] { run({"vipsthumbnail", "--vips-version"}); });

    double oursFrame = secondsOf([&] { made = made && VideoCore::MediaThumbnailer::makeVideoThumbnail(recording, maxPixelSize); });
    double peerFrame = secondsOf([&] {
        made = made && runQuietly({"ffmpeg", "-v", "error", "-nostdin", "-ss", "0.6", "-i", recording.string(),
                                   "-frames:v", "1", "-vf", "scale=" + std::to_string(maxPixelSize) + ":-2", "-f",
                                   "rawvideo", "-pix_fmt", "rgba", "-y", "/dev/null"});
    });
    double ffmpegStartUp = secondsOf([&] { run({"ffmpeg", "-version"}); });
    if (!made) {
        std::fprintf(stderr, "a thumbnail was not made\n");
        return 1;
    }

    std::printf("best of %d runs each, %d pixels on the longer side\n", runsPerContender, maxPixelSize);
    report("12 MP JPEG vs vipsthumbnail", oursPhoto, peerPhoto, vipsStartUp);
    report("1080p frame vs ffmpeg -ss", oursFrame, peerFrame, ffmpegStartUp);
    if (argc <= 2) fs::remove_all(folder);
    else fs::remove(sink);
    return 0;
}
