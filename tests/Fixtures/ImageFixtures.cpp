/*
 * Builds image test files by running ImageMagick convert, vips, exiftool and python3, and reads
 * facts back from them. picture() builds the convert arguments that makeJPEG and makePNG share.
 * Each of those two then appends its output type and target. makeJPEG may also pass the file
 * through vips to embed a colour profile and through exiftool to add tags. Inline python scripts
 * write the bomb and oversized-header files byte by byte. exifTags and pixelAt parse tool output
 * back into values a test can compare.
 */
#include "Fixtures/ImageFixtures.h"

#include "Fixtures/Process.h"
#include "Fixtures/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sstream>

namespace TamsioTest {

namespace {

// makeJPEG and addGPS both use these, so every fixture has the same location; the values are
// positive and the hemisphere is carried by the Ref tags.
const std::vector<std::string> gpsArguments{"-GPSLatitude=37.3318", "-GPSLatitudeRef=N", "-GPSLongitude=122.0312",
                                            "-GPSLongitudeRef=W"};

// ImageMagick arguments that draw a picture: a colour gradient, grain, a red corner.
std::vector<std::string> picture(const PictureRecipe& recipe) {
    // Every picture starts as a gradient of the recipe's size, "640x480" for the defaults, and
    // convert applies the options that follow to it in order.
    std::vector<std::string> argv{"convert", "-size", std::to_string(recipe.width) + "x" + std::to_string(recipe.height),
                                  "gradient:#3070c0-#e0b050"};
    // -attenuate scales the strength of the Gaussian noise added after it.
    if (recipe.noisy) argv.insert(argv.end(), {"-attenuate", "0.6", "+noise", "Gaussian"});
    // Draw coordinates are inclusive, so the square ends one pixel short of a fifth of each side:
    // for 640 x 480 it spans 0,0 to 127,95, which is 128 x 96 pixels.
    if (recipe.redTopLeft)
        argv.insert(argv.end(), {"-fill", "red", "-draw",
                                 "rectangle 0,0 " + std::to_string(recipe.width / 5 - 1) + "," +
                                     std::to_string(recipe.height / 5 - 1)});
    // The target is left off because convert takes its output as the last argument; each caller
    // appends a format-prefixed target.
    return argv;
}

void exiftool(const std::filesystem::path& file, std::vector<std::string> tags) {
    // -overwrite_original edits the file in place without leaving a backup copy beside it; -n
    // takes values as plain numbers, so "-Orientation=6" is read as the number 6.
    std::vector<std::string> argv{"exiftool", "-q", "-q", "-overwrite_original", "-n"};
    argv.insert(argv.end(), tags.begin(), tags.end());
    argv.push_back(file.string());
    runTool(argv);
}

} // namespace

std::filesystem::path makeJPEG(const std::filesystem::path& file, const JPEGRecipe& recipe) {
    auto argv = picture(recipe.picture);
    // The "JPEG:" prefix forces the format whatever the file's extension; quality is 5 when
    // coarse, else 95.
    argv.insert(argv.end(), {"-quality", recipe.coarse ? "5" : "95", "JPEG:" + file.string()});
    runTool(argv);
    if (recipe.colourProfile) {
        auto plain = file.string() + ".plain.jpg";
        // vips cannot write over the file it is reading, so the first encoding is moved aside and
        // then removed once the copy with the profile exists.
        std::filesystem::rename(file, plain);
        runTool({"vips", "copy", plain, file.string() + "[Q=95,profile=srgb]"});
        std::filesystem::remove(plain);
    }
    std::vector<std::string> tags;
    // Orientation 1 is the default and gets no tag; exiftool only runs when at least one tag was
    // asked for.
    if (recipe.orientation != 1) tags.push_back("-Orientation=" + std::to_string(recipe.orientation));
    if (recipe.gps) tags.insert(tags.end(), gpsArguments.begin(), gpsArguments.end());
    if (recipe.cameraTags) tags.insert(tags.end(), {"-Make=Vendor", "-Model=Cam 7"});
    if (!tags.empty()) exiftool(file, tags);
    return file;
}

std::filesystem::path makePNG(const std::filesystem::path& file, const PNGRecipe& recipe) {
    auto argv = picture(recipe.picture);
    // The patch is 20 x 20 pixels at offset 10,10, and its alpha is set to 39.22 %, which is 100
    // of 255 (100 / 255 = 0.3922).
    if (recipe.alpha == PNGAlpha::translucentPatch)
        argv.insert(argv.end(), {"-alpha", "set", "-region", "20x20+10+10", "-channel", "A", "-evaluate", "set",
                                 "39.22%", "+channel"});
    bool alpha = recipe.alpha != PNGAlpha::none;
    // The prefix sets both depth and channels: PNG24 is 8-bit RGB, PNG32 8-bit RGBA, PNG48 16-bit
    // RGB and PNG64 16-bit RGBA. Any bitsPerSample other than 16 gives 8 bits, and an opaque
    // recipe still gets an alpha channel.
    std::string type = recipe.bitsPerSample == 16 ? (alpha ? "PNG64:" : "PNG48:") : (alpha ? "PNG32:" : "PNG24:");
    argv.push_back(type + file.string());
    runTool(argv);
    return file;
}

std::filesystem::path convertImage(const std::filesystem::path& from, const std::filesystem::path& to) {
    // BMP is written through vips' ImageMagick saver with the format named; every other type is
    // picked by vips copy from the extension of `to`.
    if (to.extension() == ".bmp") runTool({"vips", "magicksave", from.string(), to.string(), "--format", "bmp"});
    else runTool({"vips", "copy", from.string(), to.string()});
    return to;
}

void addGPS(const std::filesystem::path& file) { exiftool(file, gpsArguments); }

std::filesystem::path makeTruncatedCopy(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::string bytes = readFile(from);
    // Half is rounded down: a 1001-byte file keeps its first 500 bytes.
    writeFile(to, bytes.substr(0, bytes.size() / 2));
    return to;
}

// Each object's byte offset is recorded before it is written, because the xref table must give the
// exact position of every object. Object numbers start at 1, entry 0 is the usual free entry, and
// startxref points at the "xref" keyword.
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
        offsets.push_back(static_cast<std::size_t>(pdf.tellp()));
        pdf << i + 1 << " 0 obj\n" << objects[i] << "\nendobj\n";
    }
    auto xref = static_cast<std::size_t>(pdf.tellp());
    pdf << "xref\n0 " << objects.size() + 1 << "\n0000000000 65535 f \n";
    for (auto offset : offsets) {
        char line[32];
        // An xref entry must be exactly 20 bytes: a ten-digit zero-padded offset, a space, a
        // five-digit generation, a space, "n", a space and a newline.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf << line;
    }
    pdf << "trailer\n<< /Size " << objects.size() + 1 << " /Root 1 0 R >>\nstartxref\n" << xref << "\n%%EOF\n";
    writeFile(file, pdf.str());
    return file;
}

std::filesystem::path makeDecompressionBomb(const std::filesystem::path& file, int side) {
    // A square of one 1-bit grey channel: for side 21000 each row is 1 + (21000 + 7) / 8 = 2626
    // bytes, so the stream holds 55,146,000 zero bytes.
    return makeDecompressionBomb(file, side, side, 1, 1);
}

std::filesystem::path makeDecompressionBomb(const std::filesystem::path& file, int width, int height, int channels,
                                            int bitsPerSample) {
    // Every row is a filter byte and zeros, so the whole stream is zeros. A megabyte of them is
    // deflated once, after a full flush, and that piece repeated: a flush empties the compressor's
    // window, so the piece comes out the same every time, and gigabytes of pixels take no time to
    // write. The checksum of n zero bytes is 1 + (n mod 65521) << 16.
    const std::string script = R"(
import struct, sys, zlib
path, width, height, channels, bits = sys.argv[1], *map(int, sys.argv[2:6])
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
total = (1 + (width * channels * bits + 7) // 8) * height
block = 1 << 20
count, rest = divmod(total, block)
zeros = zlib.compressobj(9)
idat = b''
if count:
    idat = zeros.compress(bytes(block)) + zeros.flush(zlib.Z_FULL_FLUSH)
if count > 1:
    idat += (zeros.compress(bytes(block)) + zeros.flush(zlib.Z_FULL_FLUSH)) * (count - 1)
idat += (zeros.compress(bytes(rest)) + zeros.flush(zlib.Z_FINISH))[:-4] + struct.pack('>I', total % 65521 << 16 | 1)
colour = {1: 0, 2: 4, 3: 2, 4: 6}[channels]
with open(path, 'wb') as f:
    f.write(b'\x89PNG\r\n\x1a\n')
    f.write(chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, bits, colour, 0, 0, 0)))
    f.write(chunk(b'IDAT', idat))
    f.write(chunk(b'IEND', b''))
)";
    // The script takes the path and then width, height, channels and bits as argv[1] to argv[5].
    // The compressor is fed fewer bytes than the stream declares, so its own trailing checksum is
    // cut off and the checksum for all `total` bytes is written in its place. A channels value
    // outside 1 to 4 has no PNG colour type in the map, and the script fails. For 20000 x 20000
    // 16-bit RGBA each row is 160001 bytes, which is 3051 full megabyte pieces plus a rest of
    // 814,624 bytes.
    runTool({"/usr/bin/python3", "-c", script, file.string(), std::to_string(width), std::to_string(height),
             std::to_string(channels), std::to_string(bitsPerSample)});
    return file;
}

// The TIFF entries rewritten are tags 256, 257 and 278 (width, length, rows per strip), each as
// one LONG. In the progressive JPEG frame header, height and width follow the marker, the length
// and the precision byte. A lossless WebP keeps its width and height, each minus one, in 14-bit
// fields of the 32 bits after the VP8L chunk size and signature. The VP8X canvas stores width and
// height minus one in three bytes each.
std::filesystem::path makeOversizedHeader(const std::filesystem::path& file, int width, int height) {
    // vips writes the small image; the sizes in its header are then rewritten in place.
    const std::string script = R"(
import os, struct, subprocess, sys
path, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
kind = path.rsplit('.', 1)[-1]
small = path + '.small.v'
subprocess.run(['vips', 'black', small, '16', '16', '--bands', '3'], check=True)
if kind == 'tif':
    subprocess.run(['vips', 'cast', small, path, 'float'], check=True)
elif kind == 'jpg':
    subprocess.run(['vips', 'copy', small, path + '[interlace]'], check=True)
else:
    subprocess.run(['vips', 'copy', small, path + '[lossless]'], check=True)
os.remove(small)
data = bytearray(open(path, 'rb').read())
if kind == 'tif':
    # Width, length and rows per strip (one strip, as written) as 32-bit values.
    order = '<' if data[:2] == b'II' else '>'
    ifd = struct.unpack(order + 'I', data[4:8])[0]
    for i in range(struct.unpack(order + 'H', data[ifd:ifd + 2])[0]):
        at = ifd + 2 + 12 * i
        value = {256: width, 257: height, 278: height}.get(struct.unpack(order + 'H', data[at:at + 2])[0])
        if value is not None:
            data[at + 2:at + 12] = struct.pack(order + 'HII', 4, 1, value)
elif kind == 'jpg':
    at = data.index(b'\xff\xc2')  # the progressive frame header
    data[at + 5:at + 9] = struct.pack('>HH', height, width)
else:
    if data[12:16] == b'VP8X':  # the extended header's canvas
        data[24:30] = (width - 1).to_bytes(3, 'little') + (height - 1).to_bytes(3, 'little')
    at = data.index(b'VP8L') + 9
    bits = struct.unpack('<I', data[at:at + 4])[0]
    data[at:at + 4] = struct.pack('<I', bits & ~0xfffffff | (width - 1) | (height - 1) << 14)
open(path, 'wb').write(bytes(data))
)";
    runTool({"/usr/bin/python3", "-c", script, file.string(), std::to_string(width), std::to_string(height)});
    return file;
}

nlohmann::json exifTags(const std::filesystem::path& file) {
    // -j prints JSON, -G adds group names to tags and -a keeps duplicate tags.
    auto result = runTool({"exiftool", "-j", "-n", "-G", "-a", file.string()});
    // Parsing without exceptions turns bad output into a value that is not an array, so a failed
    // read gives an empty object rather than throwing; exiftool prints a one-element array for a
    // single file.
    auto parsed = nlohmann::json::parse(result.out, nullptr, false);
    if (!parsed.is_array() || parsed.empty()) return nlohmann::json::object();
    return parsed[0];
}

std::array<double, 4> pixelAt(const std::filesystem::path& file, int x, int y) {
    // vips getpoint prints one number per band; missing bands stay 0, so an RGB pixel reads as {r,
    // g, b, 0} and a grey one as {v, 0, 0, 0}.
    auto result = runTool({"vips", "getpoint", file.string(), std::to_string(x), std::to_string(y)});
    std::array<double, 4> values{};
    std::istringstream in(result.out);
    for (auto& value : values)
        if (!(in >> value)) break;
    return values;
}

} // namespace TamsioTest
