// Image compression against its peers, in one run, on photos and screenshots at every preset:
// tamsio's ImageCompressor, ImageMagick's `convert -quality Q` and the `vips` command line at the
// same JPEG quality and size limit. For each: output bytes, SSIM against the source (ffmpeg's ssim
// filter, the source scaled to the output's size with Lanczos), wall time and peak memory (each
// run is a child process measured with wait4).
//
// Then the HEIC calibration: for each preset quality, the JPEG encoding's luma SSIM, the libheif
// quality that first matches it in a sweep, and the libheif quality our mapping picks, with the
// HEIC bytes as a share of the JPEG bytes.
//
// Usage: image_compression_bench [work-folder]   (sources are made there once and kept)

#include "VideoCore/Image/ImageCompressor.h"
#include "VideoCore/Platform/LossyQuality.h"
#include "VideoCore/Platform/Vips/VipsImageEncoder.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

// Passed to posix_spawnp below, so each child process gets this process's environment.
extern char** environ;

namespace fs = std::filesystem;
using namespace VideoCore;

namespace {

// Outcome of one child run. status is the exit code, or -1 when the spawn failed or the child did
// not exit normally. seconds is wall time around spawn and wait. peakKB is the child's ru_maxrss.
struct Run {
    int status = -1;
    double seconds = 0;
    long peakKB = 0;
    std::string out;
    std::string err;
};

// Reads a whole file as bytes. A file that cannot be opened gives an empty string.
std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs a program as a child process, capturing its output, its wall time and its peak memory.
Run run(const std::vector<std::string>& argv, const fs::path& scratch) {
    // stdout and stderr go to fixed files in scratch, truncated on each spawn, so each run
    // overwrites the previous capture.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    auto outFile = scratch / "stdout.txt", errFile = scratch / "stderr.txt";
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    Run result;
    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    // posix_spawnp searches PATH for args[0]. If the spawn fails, status stays -1 and the timing
    // still covers the attempt.
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) {
        int status = 0;
        rusage usage{};
        // wait4 blocks until this child exits and reports the usage of that child alone. peakKB is
        // therefore one tool's peak, not a running total over all children.
        wait4(pid, &status, 0, &usage);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.peakKB = usage.ru_maxrss;
    }
    // Timed after the reap, so the figure includes process start-up and exit as well as the work.
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    // Read only after the child has exited, so both capture files are complete.
    result.out = readAll(outFile);
    result.err = readAll(errFile);
    return result;
}

// Any non-zero status, including -1 from a failed spawn or a signal, prints the program, its first
// argument and its captured stderr, then ends the whole benchmark with exit code 1.
Run mustRun(const std::vector<std::string>& argv, const fs::path& scratch) {
    auto result = run(argv, scratch);
    if (result.status != 0) {
        std::cerr << "failed: " << argv[0] << " " << (argv.size() > 1 ? argv[1] : "") << "\n" << result.err;
        std::exit(1);
    }
    return result;
}

// ffmpeg's SSIM of `test` against `source` scaled to the test's size. `component` is "All" or "Y".
double ssim(const fs::path& test, const fs::path& source, const fs::path& scratch, const std::string& component) {
    // HEIC outputs are first converted to PNG with vips, and ffmpeg reads the PNG. decoded.png is
    // overwritten on each call.
    fs::path decodable = test;
    if (test.extension() == ".heic") {
        decodable = scratch / "decoded.png";
        mustRun({"vips", "copy", test.string(), decodable.string()}, scratch);
    }
    // scale2ref scales the source (input 1) to the test's size (input 0) with Lanczos. For "Y"
    // both sides are converted to yuv444p first. For "All" the scaled pair goes straight into the
    // ssim filter.
    std::string graph = "[1:v][0:v]scale2ref=flags=lanczos[ref][t];[t]format=yuv444p[a];[ref]format=yuv444p[b];[a][b]ssim";
    if (component == "All") graph = "[1:v][0:v]scale2ref=flags=lanczos[ref][t];[t][ref]ssim";
    auto result = mustRun({"ffmpeg", "-hide_banner", "-nostats", "-i", decodable.string(), "-i", source.string(),
                           "-lavfi", graph, "-f", "null", "-"},
                          scratch);
    // The ssim filter's summary goes to stderr with fields such as "Y:0.98…" and "All:0.97…".
    // rfind takes the last match, and the number is parsed just past the colon. When the field is
    // missing the result is NAN.
    auto at = result.err.rfind(component + ":");
    return at == std::string::npos ? NAN : std::atof(result.err.c_str() + at + component.size() + 1);
}

// --- sources ---

// "+x+y", an ImageMagick offset.
std::string at(int x, int y) {
    // For example, at(520, 182) gives "+520+182".
    char text[32];
    std::snprintf(text, sizeof text, "+%d+%d", x, y);
    return text;
}

// Scales design coordinates by s and truncates them. With s = 2.1, rect(200, 500, 520, 1000, s)
// gives "rectangle 420,1050 1092,2100".
std::string rect(double x0, double y0, double x1, double y1, double s) {
    char text[128];
    std::snprintf(text, sizeof text, "rectangle %d,%d %d,%d", int(x0 * s), int(y0 * s), int(x1 * s), int(y1 * s));
    return text;
}

// A street-like scene: sky gradient, textured ground, buildings with windows, sun, lens softness
// and a little sensor noise. Drawn at 4032 x 3024 like a phone photo.
void makeScene(const fs::path& file, const fs::path& scratch) {
    // 4032 / 1920 = 2.1, so the layout is designed on a 1920-wide grid and scaled up to phone
    // size.
    const double s = 4032.0 / 1920;
    // A sky gradient covers the canvas, then a 4032 x 1260 plasma ground is composited at y 1764,
    // filling the bottom rows exactly (1764 + 1260 = 3024). The fixed seed keeps the ground the
    // same on every run.
    std::vector<std::string> argv{"convert", "-size", "4032x3024", "gradient:#6fa8dc-#f4f1de", "(", "-seed", "3",
                                  "-size", "4032x1260", "plasma:#3d6b2f-#8a9a5b", "-blur", "0x1.5", ")",
                                  "-geometry", "+0+1764", "-composite"};
    // Shapes are drawn in the order they are appended, so windows added later paint over their
    // buildings.
    auto fill = [&](const char* colour, const std::string& shape) {
        argv.insert(argv.end(), {"-fill", colour, "-draw", shape});
    };
    fill("#b45f3c", rect(200, 500, 520, 1000, s));
    fill("#e0d6c8", rect(600, 380, 980, 1000, s));
    fill("#2e4053", rect(1100, 600, 1700, 1050, s));
    // A 4 x 3 grid of windows inside the third building (1100–1700 wide).
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) fill("#85c1e9", rect(1150 + i * 140, 650 + j * 130, 1240 + i * 140, 740 + j * 130, s));
    // A 3 x 5 grid of windows inside the second building.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 5; ++j) fill("#5d4037", rect(640 + i * 110, 420 + j * 110, 700 + i * 110, 480 + j * 110, s));
    // A circle takes a centre and a point on its edge, so the sun's radius is 80 design units,
    // about 168 px.
    char sun[96];
    std::snprintf(sun, sizeof sun, "circle %d,%d %d,%d", int(1500 * s), int(260 * s), int(1580 * s), int(260 * s));
    fill("#f6d55c", sun);
    // Blur and noise come after all shapes, so the edges soften and grain covers everything. The
    // source is saved as a quality-95 JPEG.
    argv.insert(argv.end(), {"-blur", "0x1.2", "-attenuate", "0.03", "+noise", "Gaussian", "-quality", "95",
                             file.string()});
    mustRun(argv, scratch);
}

// A fixed seed makes the fractal plasma identical on every run, so results can be compared across
// runs.
void makePlasma(const fs::path& file, const fs::path& scratch) {
    mustRun({"convert", "-seed", "11", "-size", "4032x3024", "plasma:fractal", "-blur", "0x2", "-quality", "95",
             file.string()},
            scratch);
}

// A document window: sidebar, toolbar, and lines of text.
void makeTextScreenshot(const fs::path& file, const fs::path& scratch) {
    // A light background with a 440 px sidebar and a 90 px toolbar, then the text colour and size
    // for every annotation that follows.
    std::vector<std::string> argv{"convert", "-size", "2560x1600", "xc:#f5f5f7", "-fill", "#e8e8ed", "-draw",
                                  "rectangle 0,0 440,1600", "-fill", "#d0d0d7", "-draw", "rectangle 0,0 2560,90",
                                  "-fill", "#1d1d1f", "-pointsize", "26"};
    const char* words = "The quick brown fox jumps over the lazy dog while the compressor keeps every edge sharp, ";
    for (int line = 0; line < 44; ++line) {
        argv.insert(argv.end(), {"-annotate", at(520, 150 + line * 32),
                                 std::string(words).substr(line % 7) + std::to_string(line) + " " + words});
        // Sidebar items only for the first 30 lines, 45 px apart, the last at y 150 + 29 × 45 =
        // 1455.
        if (line < 30) argv.insert(argv.end(), {"-annotate", at(40, 150 + line * 45), "Item " + std::to_string(line)});
    }
    // The PNG24: prefix makes ImageMagick write 8-bit RGB rather than choosing a palette form.
    argv.push_back("PNG24:" + file.string());
    mustRun(argv, scratch);
}

// A dashboard: header gradient, coloured cards, a chart, labels.
void makeUIScreenshot(const fs::path& file, const fs::path& scratch) {
    std::vector<std::string> argv{"convert", "-size", "1920x1080", "xc:white", "(", "-size", "1920x120",
                                  "gradient:#4a00e0-#8e2de2", ")", "-geometry", "+0+0", "-composite"};
    // Four 400 px cards on a 460 px pitch span x 60 to 1840.
    const char* colours[] = {"#ff6b6b", "#feca57", "#48dbfb", "#1dd1a1"};
    for (int i = 0; i < 4; ++i) {
        argv.insert(argv.end(), {"-fill", colours[i], "-draw", rect(60 + i * 460, 180, 460 + i * 460, 400, 1)});
        argv.insert(argv.end(), {"-fill", "#222222", "-pointsize", "40", "-annotate",
                                 at(90 + i * 460, 300), std::to_string(1200 + 317 * i) + " units"});
    }
    // 24 bars, 50 px wide on a 74 px pitch. The top is 1000 − (bar × 37 mod 400) − 100. For bar
    // 11, 407 mod 400 = 7, giving a top at 893 and a 107 px bar.
    for (int bar = 0; bar < 24; ++bar)
        argv.insert(argv.end(), {"-fill", "#576574", "-draw",
                                 rect(80 + bar * 74, 1000 - (bar * 37 % 400) - 100, 130 + bar * 74, 1000, 1)});
    argv.push_back("PNG24:" + file.string());
    mustRun(argv, scratch);
}

// photo selects the sources that also get a HEIC row and the HEIC calibration.
struct Source {
    std::string name;
    fs::path file;
    bool photo;
};

// --- one compression by each tool ---

struct Measured {
    // One printed row. ssim stays NAN until measured. note holds the output's extension for tamsio
    // rows and "jpg" for the peers.
    std::string tool;
    std::int64_t bytes = 0;
    double ssim = NAN;
    double seconds = 0;
    long peakKB = 0;
    std::string note;
};

// A missing or unreadable file counts as 0 bytes instead of throwing.
std::int64_t fileBytes(const fs::path& file) {
    std::error_code error;
    auto size = fs::file_size(file, error);
    return error ? 0 : static_cast<std::int64_t>(size);
}

// Runs in the child started by tamsio(), so each compression has a process to itself and wait4's
// peak memory is that compression's alone. It returns 2 for bad arguments or an unknown preset or
// format name, and 1 if compress throws. On success it prints the output path.
int compressInChild(int argc, char** argv) {
    // argv: --compress SOURCE PRESET FORMAT
    if (argc != 5) return 2;
    auto preset = fromRawValue<ImageCompressionPreset>(argv[3]);
    auto format = fromRawValue<ImageOutputFormat>(argv[4]);
    if (!preset || !format) return 2;
    // Only preset and format are set. Every other field is left as nullopt or false.
    ImageCompressionRequest request{*preset, *format, std::nullopt, std::nullopt, std::nullopt, false, false, false};
    try {
        auto result = ImageCompressor().compress(argv[2], request);
        std::cout << result.outputURL.string() << "\n";
        return 0;
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
}

// Re-runs this executable with --compress and takes the first stdout line as the output path. SSIM
// is taken against the original source scaled to the output's size. note is the extension without
// its dot, for example "jpg". The output is deleted once measured.
Measured tamsio(const fs::path& self, const Source& source, ImageCompressionPreset preset, ImageOutputFormat format,
                const fs::path& scratch) {
    auto result = mustRun({self.string(), "--compress", source.file.string(), std::string(rawValue(preset)),
                           std::string(rawValue(format))},
                          scratch);
    fs::path output = result.out.substr(0, result.out.find('\n'));
    Measured m{"tamsio " + std::string(rawValue(format)), fileBytes(output), ssim(output, source.file, scratch, "All"),
               result.seconds, result.peakKB, output.extension().string().substr(1)};
    fs::remove(output);
    return m;
}

// Uses the same JPEG quality and size limit as the preset. convert's "NxN>" geometry and vips's
// "--size down" only shrink images larger than the limit, keeping the aspect ratio. Without a
// limit, vips is given 10,000,000, far above these sources' sizes.
Measured peer(const std::string& tool, const Source& source, ImageCompressionPreset preset, const fs::path& scratch) {
    int q = jpegQualityLevel(quality(preset));
    auto limit = defaultMaxDimension(preset);
    auto output = scratch / (tool + ".jpg");
    std::vector<std::string> argv;
    if (tool == "convert") {
        argv = {"convert", source.file.string(), "-auto-orient"};
        if (limit) argv.insert(argv.end(), {"-resize", std::to_string(*limit) + "x" + std::to_string(*limit) + ">"});
        argv.insert(argv.end(), {"-quality", std::to_string(q), output.string()});
    } else {
        argv = {"vips", "thumbnail", source.file.string(),
                output.string() + "[Q=" + std::to_string(q) + ",optimize_coding]",
                std::to_string(limit.value_or(10'000'000)), "--size", "down"};
    }
    auto result = mustRun(argv, scratch);
    Measured m{tool, fileBytes(output), ssim(output, source.file, scratch, "All"), result.seconds, result.peakKB, "jpg"};
    fs::remove(output);
    return m;
}

// The percentage column is bytes relative to the reference (convert's output). For example, 150000
// against 200000 prints 75.0%. It prints 0 when the reference is 0. peakKB / 1024 is shown as MB.
void printRow(const Source& source, ImageCompressionPreset preset, const Measured& m, std::int64_t reference) {
    std::printf("%-16s %-11s %-14s %-4s %10lld %7.1f%% %8.5f %7.2f s %8.1f MB\n", source.name.c_str(),
                std::string(rawValue(preset)).c_str(), m.tool.c_str(), m.note.c_str(), (long long)m.bytes,
                reference > 0 ? 100.0 * double(m.bytes) / double(reference) : 0.0, m.ssim, m.seconds, m.peakKB / 1024.0);
}

// --- HEIC calibration ---

void calibrate(const std::vector<Source>& photos, const fs::path& scratch) {
    // Both photos are 4032 x 3024, so the vips thumbnail at 1920 makes 1920 x 1440 references.
    // Every encoding in this section is made from, and compared with, that same reference.
    std::printf("\nHEIC calibration (photos at 1920 px, luma SSIM against the same 1920 px reference)\n");
    std::printf("%-16s %-8s %9s %8s | %-22s | %-24s\n", "photo", "quality", "JPEG B", "SSIM",
                "sweep: first Q >= JPEG", "mapped Q: bytes/JPEG, SSIM");
    for (const auto& photo : photos) {
        auto reference = scratch / (photo.name + "-1920.png");
        mustRun({"vips", "thumbnail", photo.file.string(), reference.string(), "1920"}, scratch);
        // Sweep libheif's quality once per photo.
        std::vector<std::pair<int, std::pair<std::int64_t, double>>> sweep;
        // Ten encodings, Q 30, 35, … 75, each keeping its byte size and luma SSIM. sweep.heic is
        // reused, and its numbers are kept in sweep before the next overwrite.
        for (int q = 30; q <= 75; q += 5) {
            auto heic = scratch / "sweep.heic";
            mustRun({"vips", "heifsave", reference.string(), heic.string(), "--Q", std::to_string(q), "--bitdepth", "8"},
                    scratch);
            sweep.push_back({q, {fileBytes(heic), ssim(heic, reference, scratch, "Y")}});
        }
        // For each preset, the JPEG at the preset's quality sets the target SSIM. Because the
        // sweep is in ascending Q, the first entry that reaches the target is the lowest matching
        // quality. Its bytes are shown as a share of the JPEG's.
        for (auto preset : allCases<ImageCompressionPreset>()) {
            double q = quality(preset);
            auto jpeg = scratch / "calibration.jpg";
            mustRun({"vips", "jpegsave", reference.string(), jpeg.string(), "--Q",
                     std::to_string(jpegQualityLevel(q)), "--optimize-coding"},
                    scratch);
            auto jpegBytes = fileBytes(jpeg);
            double jpegSSIM = ssim(jpeg, reference, scratch, "Y");
            std::string matched = "none up to 75";
            for (const auto& [heicQ, measured] : sweep)
                if (measured.second >= jpegSSIM) {
                    char text[64];
                    std::snprintf(text, sizeof text, "Q%d: %.0f%%, %.5f", heicQ, 100.0 * measured.first / jpegBytes,
                                  measured.second);
                    matched = text;
                    break;
                }
            // The quality our mapping picks is encoded and measured the same way, so its row can
            // be read against the sweep's match.
            int mappedQ = VipsImageEncoder::heifQuality(q);
            auto heic = scratch / "mapped.heic";
            mustRun({"vips", "heifsave", reference.string(), heic.string(), "--Q", std::to_string(mappedQ), "--bitdepth",
                     "8"},
                    scratch);
            std::printf("%-16s %-8.2f %9lld %8.5f | %-22s | Q%d: %.0f%%, %.5f\n", photo.name.c_str(), q,
                        (long long)jpegBytes, jpegSSIM, matched.c_str(), mappedQ,
                        100.0 * fileBytes(heic) / jpegBytes, ssim(heic, reference, scratch, "Y"));
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    // Checked first, so a child started with --compress never takes "--compress" as its work
    // folder.
    if (argc > 1 && std::strcmp(argv[1], "--compress") == 0) return compressInChild(argc, argv);

    // The default folder has a fixed name, so generated sources survive between runs. scratch
    // holds capture files and short-lived outputs.
    fs::path work = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "tamsio-image-bench";
    fs::create_directories(work / "scratch");
    auto scratch = work / "scratch";
    // The procfs link gives this executable's real path, which tamsio() spawns again for each
    // compression.
    fs::path self = fs::canonical("/proc/self/exe");

    std::vector<Source> sources{{"photo-scene", work / "photo-scene.jpg", true},
                                {"photo-plasma", work / "photo-plasma.jpg", true},
                                {"screen-text", work / "screen-text.png", false},
                                {"screen-ui", work / "screen-ui.png", false}};
    // Each source is generated only when its file is missing; existing files are reused.
    if (!fs::exists(sources[0].file)) makeScene(sources[0].file, scratch);
    if (!fs::exists(sources[1].file)) makePlasma(sources[1].file, scratch);
    if (!fs::exists(sources[2].file)) makeTextScreenshot(sources[2].file, scratch);
    if (!fs::exists(sources[3].file)) makeUIScreenshot(sources[3].file, scratch);

    std::printf("%-16s %-11s %-14s %-4s %10s %8s %8s %9s %11s\n", "source", "preset", "tool", "type", "bytes",
                "vs conv.", "SSIM", "time", "peak mem");
    for (const auto& source : sources) {
        for (auto preset : allCases<ImageCompressionPreset>()) {
            // convert runs first because its byte count is the reference for every row's
            // percentage.
            auto convert = peer("convert", source, preset, scratch);
            // The smart format comes first. An explicit JPEG row is added only when smart chose
            // something else, and photos also get a HEIC row.
            std::vector<Measured> rows{tamsio(self, source, preset, ImageOutputFormat::smart, scratch)};
            if (rows[0].note != "jpg") rows.push_back(tamsio(self, source, preset, ImageOutputFormat::jpeg, scratch));
            if (source.photo) rows.push_back(tamsio(self, source, preset, ImageOutputFormat::heic, scratch));
            rows.push_back(convert);
            rows.push_back(peer("vips", source, preset, scratch));
            for (const auto& row : rows) printRow(source, preset, row, convert.bytes);
        }
    }

    // Only sources marked as photos go into the HEIC calibration.
    std::vector<Source> photos;
    for (const auto& source : sources)
        if (source.photo) photos.push_back(source);
    calibrate(photos, scratch);
    return 0;
}
