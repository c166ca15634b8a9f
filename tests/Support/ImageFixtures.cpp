/*
 * Builds image files for tests by running external tools: ImageMagick draws a gradient picture
 * from a PictureRecipe, vips re-saves or converts it, and exiftool adds orientation, GPS and
 * camera tags. Small writers produce a half-length copy, a minimal one-page PDF and a PNG whose
 * declared size far exceeds its file size. Every tool runs through runTool, so a tool exiting with
 * a non-zero status fails the running test. exifTags and pixelAt read results back for the
 * assertions.
 */
#include "Support/ImageFixtures.h"

#include "Support/Process.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sstream>

namespace TamsioTest {

namespace {

// exiftool tag assignments; with -n the values are written as plain numbers, and the Ref tags
// carry the hemisphere.
const std::vector<std::string> gpsArguments{"-GPSLatitude=37.3318", "-GPSLatitudeRef=N", "-GPSLongitude=122.0312",
                                            "-GPSLongitudeRef=W"};

// ImageMagick arguments that draw a picture: a colour gradient, grain, a red corner.
std::vector<std::string> picture(const PictureRecipe& recipe) {
    std::vector<std::string> argv{"convert", "-size", std::to_string(recipe.width) + "x" + std::to_string(recipe.height),
                                  "gradient:#3070c0-#e0b050"};
    if (recipe.noisy) argv.insert(argv.end(), {"-attenuate", "0.6", "+noise", "Gaussian"});
    // The red block covers the top-left fifth in each direction, e.g. 100 × 50 gives corners 0,0
    // and 19,9, a 20 × 10 block.
    if (recipe.redTopLeft)
        argv.insert(argv.end(), {"-fill", "red", "-draw",
                                 "rectangle 0,0 " + std::to_string(recipe.width / 5 - 1) + "," +
                                     std::to_string(recipe.height / 5 - 1)});
    return argv;
}

void exiftool(const std::filesystem::path& file, std::vector<std::string> tags) {
    // -q -q hides both messages and warnings, -overwrite_original leaves no backup copy beside the
    // file, and -n writes values numerically.
    std::vector<std::string> argv{"exiftool", "-q", "-q", "-overwrite_original", "-n"};
    argv.insert(argv.end(), tags.begin(), tags.end());
    argv.push_back(file.string());
    runTool(argv);
}

} // namespace

std::filesystem::path makeJPEG(const std::filesystem::path& file, const JPEGRecipe& recipe) {
    auto argv = picture(recipe.picture);
    // The JPEG: prefix forces the format whatever the file's extension; quality 5 gives heavy
    // block artefacts.
    argv.insert(argv.end(), {"-quality", recipe.coarse ? "5" : "95", "JPEG:" + file.string()});
    runTool(argv);
    if (recipe.colourProfile) {
        // The plain JPEG is moved aside so vips does not read and write one path, re-saved with an
        // sRGB profile under the original name, then deleted.
        auto plain = file.string() + ".plain.jpg";
        std::filesystem::rename(file, plain);
        runTool({"vips", "copy", plain, file.string() + "[Q=95,profile=srgb]"});
        std::filesystem::remove(plain);
    }
    std::vector<std::string> tags;
    // Orientation 1 is the upright value and is left unwritten.
    if (recipe.orientation != 1) tags.push_back("-Orientation=" + std::to_string(recipe.orientation));
    if (recipe.gps) tags.insert(tags.end(), gpsArguments.begin(), gpsArguments.end());
    if (recipe.cameraTags) tags.insert(tags.end(), {"-Make=Vendor", "-Model=Cam 7"});
    // All tags go through one exiftool run; with none asked the file is not touched again.
    if (!tags.empty()) exiftool(file, tags);
    return file;
}

std::filesystem::path makePNG(const std::filesystem::path& file, const PNGRecipe& recipe) {
    auto argv = picture(recipe.picture);
    // Alpha is set to 39.22 percent, 100 of 255, inside the 20 × 20 square at offset 10,10; the
    // rest stays opaque.
    if (recipe.alpha == PNGAlpha::translucentPatch)
        argv.insert(argv.end(), {"-alpha", "set", "-region", "20x20+10+10", "-channel", "A", "-evaluate", "set",
                                 "39.22%", "+channel"});
    bool alpha = recipe.alpha != PNGAlpha::none;
    // The prefix picks depth and channels: PNG64 is 16-bit RGBA, PNG48 16-bit RGB, PNG32 8-bit
    // RGBA, PNG24 8-bit RGB; any depth other than 16 means 8-bit.
    std::string type = recipe.bitsPerSample == 16 ? (alpha ? "PNG64:" : "PNG48:") : (alpha ? "PNG32:" : "PNG24:");
    argv.push_back(type + file.string());
    runTool(argv);
    return file;
}

std::filesystem::path convertImage(const std::filesystem::path& from, const std::filesystem::path& to) {
    // BMP goes through vips's ImageMagick saver with the format named; other targets let vips copy
    // pick the format from the extension.
    if (to.extension() == ".bmp") runTool({"vips", "magicksave", from.string(), to.string(), "--format", "bmp"});
    else runTool({"vips", "copy", from.string(), to.string()});
    return to;
}

void addGPS(const std::filesystem::path& file) { exiftool(file, gpsArguments); }

std::filesystem::path makeTruncatedCopy(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::string bytes = readFile(from);
    // The first half is kept, rounded down, e.g. 1001 bytes gives 500.
    writeFile(to, bytes.substr(0, bytes.size() / 2));
    return to;
}

std::filesystem::path makePDF(const std::filesystem::path& file) {
    const std::string content = "0 0 1 rg 20 20 160 160 re f";
    const std::vector<std::string> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
    };
    std::ostringstream pdf;
    pdf << "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // Each object's byte offset is taken before it is written, as the cross-reference table
        // needs.
        offsets.push_back(static_cast<std::size_t>(pdf.tellp()));
        pdf << i + 1 << " 0 obj\n" << objects[i] << "\nendobj\n";
    }
    auto xref = static_cast<std::size_t>(pdf.tellp());
    // Entry 0 is the free head with generation 65535, so the count is the objects plus one, 5
    // here.
    pdf << "xref\n0 " << objects.size() + 1 << "\n0000000000 65535 f \n";
    for (auto offset : offsets) {
        char line[32];
        // Each entry must be exactly 20 bytes: ten-digit offset, space, five-digit generation,
        // space, n, space and newline.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf << line;
    }
    // startxref gives the byte offset of the xref keyword so readers can find the table from the
    // end of the file.
    pdf << "trailer\n<< /Size " << objects.size() + 1 << " /Root 1 0 R >>\nstartxref\n" << xref << "\n%%EOF\n";
    writeFile(file, pdf.str());
    return file;
}

// The header declares a side × side 1-bit greyscale image, so the pixel count grows as side
// squared while the file stays small.
std::filesystem::path makeDecompressionBomb(const std::filesystem::path& file, int side) {
    // Every row is a filter byte and ceil(side / 8) bytes of zeros, so the whole stream is zeros
    // and deflates about a thousandfold.
    const std::string script = R"(
import struct, sys, zlib
side = int(sys.argv[2])
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
rows = zlib.compressobj(9)
row = bytes(1 + (side + 7) // 8)
idat = b''.join(rows.compress(row) for _ in range(side)) + rows.flush()
with open(sys.argv[1], 'wb') as f:
    f.write(b'\x89PNG\r\n\x1a\n')
    f.write(chunk(b'IHDR', struct.pack('>IIBBBBB', side, side, 1, 0, 0, 0, 0)))
    f.write(chunk(b'IDAT', idat))
    f.write(chunk(b'IEND', b''))
)";
    // The script takes the output path as its first argument and the side as its second; python3
    // is run by absolute path.
    runTool({"/usr/bin/python3", "-c", script, file.string(), std::to_string(side)});
    return file;
}

nlohmann::json exifTags(const std::filesystem::path& file) {
    // -G prefixes each key with its group name and -a keeps duplicate tags.
    auto result = runTool({"exiftool", "-j", "-n", "-G", "-a", file.string()});
    // Parsing without exceptions turns bad output into a discarded value, which is not an array,
    // so an unreadable file gives an empty object.
    auto parsed = nlohmann::json::parse(result.out, nullptr, false);
    if (!parsed.is_array() || parsed.empty()) return nlohmann::json::object();
    return parsed[0];
}

std::array<double, 4> pixelAt(const std::filesystem::path& file, int x, int y) {
    // getpoint prints one number per band; bands the image lacks stay 0, e.g. a greyscale image
    // fills only values[0].
    auto result = runTool({"vips", "getpoint", file.string(), std::to_string(x), std::to_string(y)});
    std::array<double, 4> values{};
    std::istringstream in(result.out);
    for (auto& value : values)
        if (!(in >> value)) break;
    return values;
}

} // namespace TamsioTest
