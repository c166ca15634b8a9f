#include "VideoCore/Platform/Vips/VipsImageSource.h"

#include "VideoCore/Platform/Vips/ImageTIFFGPSProbe.h"
#include "VideoCore/Platform/Vips/VipsLogging.h"
#include "VideoCore/Platform/Vips/VipsRAII.h"
#include "VideoCore/Platform/Vips/VipsRuntime.h"
#include "VideoCore/Platform/Vips/VipsSourceFile.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace VideoCore {

namespace {

// ImageMagick is let near a file only when it carries the BMP signature, and then reads it from
// memory: given a name, ImageMagick would act on prefixes such as "msl:" in it.
constexpr std::string_view bmpSignature = "BM";
// A BMP is stored mostly uncompressed, so a file larger than the biggest image we decode cannot
// be one we would accept; it is refused before it is read into memory.
constexpr std::uintmax_t maxBMPFileBytes = std::uintmax_t(VipsImageSource::maxDecodingBytes) / 5 + (1 << 20);
constexpr const char* gpsFieldPrefix = "exif-ifd3-";
// Loader options for decoding: a file that ends early is an error, not an image with a grey
// bottom. The thumbnail operations pass only their option string on to the loader.
constexpr const char* failOnTruncation = "fail_on=truncated";

bool startsWithBMPSignature(const SourceFile& file) {
    char bytes[2] = {};
    return file.readAt(bytes, 2, 0) == 2 && std::string_view(bytes, 2) == bmpSignature;
}

std::shared_ptr<const std::string> readBMPFile(const SourceFile& file) {
    const auto size = static_cast<std::uintmax_t>(file.size());
    if (size > maxBMPFileBytes) return nullptr;
    auto bytes = std::make_shared<std::string>(size, '\0');
    for (std::size_t filled = 0; filled < bytes->size();) {
        std::int64_t got = file.readAt(bytes->data() + filled, bytes->size() - filled, static_cast<std::int64_t>(filled));
        if (got <= 0) return nullptr;
        filled += static_cast<std::size_t>(got);
    }
    return bytes;
}

std::string_view loaderName(VipsImage* image) {
    const char* loader = nullptr;
    if (vips_image_get_typeof(image, VIPS_META_LOADER) && vips_image_get_string(image, VIPS_META_LOADER, &loader) == 0)
        return loader;
    return {};
}

// The peak memory of a decoding, as a multiple of the image's decoded bytes at full size. Measured
// on 16 and 64 megapixel images with the encodings' share taken out: the decoded copy, plus
// for most loaders about as much again (a progressive JPEG's coefficients, libvips's float
// buffers when a 16-bit image with alpha is shrunk). The HEIF decoder holds the whole image
// twice more (its planes and its converted copy); ImageMagick keeps every pixel at 16 bits per
// channel with alpha next to the file it read.
int decodingPeakFactor(std::string_view typeIdentifier) {
    if (typeIdentifier == "public.heic" || typeIdentifier == "public.avif") return 3;
    if (typeIdentifier == "com.microsoft.bmp") return 5;
    return 2;
}

std::string typeIdentifierFor(VipsImage* image) {
    auto loader = loaderName(image);
    auto startsWith = [&](std::string_view prefix) { return loader.substr(0, prefix.size()) == prefix; };
    if (startsWith("jpegload")) return "public.jpeg";
    if (startsWith("pngload")) return "public.png";
    if (startsWith("heifload")) {
        const char* compression = nullptr;
        if (vips_image_get_typeof(image, "heif-compression") &&
            vips_image_get_string(image, "heif-compression", &compression) == 0 && std::strcmp(compression, "av1") == 0)
            return "public.avif";
        return "public.heic";
    }
    if (startsWith("tiffload")) return "public.tiff";
    if (startsWith("webpload")) return "org.webmproject.webp";
    if (startsWith("magickload")) return "com.microsoft.bmp";
    return {};
}

bool hasGPSFields(VipsImage* image) {
    vips::FieldNames fields(vips_image_get_fields(image));
    for (gchar** field = fields.get(); field && *field; ++field)
        if (std::strncmp(*field, gpsFieldPrefix, std::strlen(gpsFieldPrefix)) == 0) return true;
    return false;
}

int orientationOf(VipsImage* image) {
    int orientation = 1;
    if (vips_image_get_typeof(image, VIPS_META_ORIENTATION) &&
        vips_image_get_int(image, VIPS_META_ORIENTATION, &orientation) == 0)
        return orientation;
    return 1;
}

// libvips 8.14's HEIF loader attaches its EXIF, XMP and colour-profile blobs without owning their
// bytes: they belong to the loader's own image and are freed when it closes, while every image
// that copied its metadata still points at them. The encoders then read freed memory: the EXIF
// block came out rebuilt from scratch and the colour profile broken. So, while the loader is still
// open, every blob of `image` is given bytes of its own.
//
// Setting "exif-data" makes libvips parse it again, which re-creates the fields a loader removed
// (the EXIF orientation of an image already turned upright) and resets the resolution. So every
// metadata field is set again in its old order with its old value, the fields the parse added are
// removed and the resolution is put back: the image ends with the same fields, in the same order,
// as the encoders' output depends on it.
void ownMetadataBlobs(VipsImage* image) {
    struct Field {
        std::string name;
        vips::ValuePtr value;
    };
    std::vector<Field> fields;
    bool hasBlob = false;
    vips::FieldNames names(vips_image_get_fields(image));
    for (gchar** name = names.get(); name && *name; ++name) {
        auto value = vips::newValue();
        if (vips_image_get(image, *name, value.get()) != 0) {
            vips::clearError();
            continue;
        }
        hasBlob = hasBlob || G_VALUE_TYPE(value.get()) == VIPS_TYPE_BLOB;
        fields.push_back({*name, std::move(value)});
    }
    if (!hasBlob) return;

    double xres = image->Xres;
    double yres = image->Yres;
    for (const auto& [name, value] : fields) {
        // Header fields (width, format, ...) are not metadata and cannot be removed.
        if (!vips_image_remove(image, name.c_str())) continue;
        if (G_VALUE_TYPE(value.get()) == VIPS_TYPE_BLOB) {
            std::size_t length = 0;
            const void* data = vips_value_get_blob(value.get(), &length);
            vips_image_set_blob_copy(image, name.c_str(), data, length);
        } else {
            vips_image_set(image, name.c_str(), value.get());
        }
    }
    vips::FieldNames now(vips_image_get_fields(image));
    for (gchar** name = now.get(); name && *name; ++name) {
        auto isOld = [&](const Field& field) { return field.name == *name; };
        if (std::none_of(fields.begin(), fields.end(), isOld)) vips_image_remove(image, *name);
    }
    image->Xres = xres;
    image->Yres = yres;
}

// Computes every pixel of `lazy` on the calling thread alone, a few lines at a time from the top
// (the order a loader reading its file front to back needs), straight into a new memory image.
vips::ImagePtr pullIntoMemory(VipsImage* lazy) {
    vips::ImagePtr memory(vips_image_new_memory());
    if (!memory || vips_image_pipelinev(memory.get(), VIPS_DEMAND_STYLE_THINSTRIP, lazy, nullptr) != 0 ||
        vips_image_write_prepare(memory.get()) != 0)
        return nullptr;
    vips::RegionPtr from(vips_region_new(lazy));
    vips::RegionPtr to(vips_region_new(memory.get()));
    if (!from || !to) return nullptr;
    int tileWidth = 0, tileHeight = 0, lines = 0;
    vips_get_tile_size(lazy, &tileWidth, &tileHeight, &lines);
    lines = std::max(lines, 1);
    for (int top = 0; top < lazy->Ysize; top += lines) {
        VipsRect strip{0, top, lazy->Xsize, std::min(lines, lazy->Ysize - top)};
        if (vips_region_image(to.get(), &strip) != 0 || vips_region_prepare_to(from.get(), to.get(), &strip, 0, top) != 0)
            return nullptr;
    }
    return memory;
}

// Decodes the pixels of a pipeline that `makePipeline` builds (null when it cannot) into memory.
// libvips copies on its worker threads, and when a loader fails on a strip of its file (a file cut
// short) while several threads wait for that strip, libvips 8.14 hands them the strip blacked out
// and the copy succeeds: a 96 x 64 JPEG cut in half decoded "fine" in about one run of three.
// libvips warns whenever that happens, so a copy during which it warned is redone from a new
// pipeline on the calling thread alone, where every failure of the loader is reported. When the
// warning came from another thread's work, the redo only costs time.
VipsDecodedImage decodeIntoMemory(const std::function<VipsImage*()>& makePipeline) {
    vips::ImagePtr lazy(makePipeline());
    vips::ImagePtr decoded;
    if (lazy) {
        auto warningsBefore = libvipsWarningCount();
        decoded.reset(vips_image_copy_memory(lazy.get()));
        if (decoded && libvipsWarningCount() != warningsBefore) {
            decoded.reset();
            lazy.reset(makePipeline());
            if (lazy) decoded = pullIntoMemory(lazy.get());
        }
    }
    if (!decoded) throw vips::takeError("libvips could not decode the image");
    // `lazy` keeps the loader open while the blobs are copied.
    ownMetadataBlobs(decoded.get());
    return VipsDecodedImage(decoded.release());
}

} // namespace

void VipsImageSource::Unref::operator()(_VipsImage* image) const noexcept {
    if (image) g_object_unref(image);
}

std::optional<VipsImageSource> VipsImageSource::open(const std::filesystem::path& url) {
    ensureVipsStarted();
    VipsImageSource source;
    try {
        source.file_ = SourceFile::open(url);
    } catch (const SourceFileError& error) {
        // A name with nothing behind it is simply no image; anything else is worth its own words.
        if (error.isMissingFile()) return std::nullopt;
        throw;
    }

    vips::SourcePtr file = vips::newSource(source.file_);
    VipsImage* header = nullptr;
    if (file && vips_foreign_find_load_source(file.get())) {
        header = vips_image_new_from_source(file.get(), "", nullptr);
    } else if (startsWithBMPSignature(*source.file_)) {
        vips::clearError();
        source.fileBytes_ = readBMPFile(*source.file_);
        if (source.fileBytes_)
            header = vips_image_new_from_buffer(source.fileBytes_->data(), source.fileBytes_->size(), "", nullptr);
    }
    if (!header) {
        vips::clearError();
        return std::nullopt;
    }
    source.header_.reset(header);

    source.typeIdentifier_ = typeIdentifierFor(header);
    bool isHEIF = source.typeIdentifier_ == "public.heic" || source.typeIdentifier_ == "public.avif";
    source.orientation_ = isHEIF ? 1 : orientationOf(header);
    source.hasGPS_ = source.typeIdentifier_ == "public.tiff" ? tiffHasGPSDirectory(*source.file_) : hasGPSFields(header);
    return source;
}

int VipsImageSource::storedWidth() const noexcept { return header_->Xsize; }

int VipsImageSource::storedHeight() const noexcept { return header_->Ysize; }

bool VipsImageSource::hasAlpha() const noexcept { return vips_image_hasalpha(header_.get()); }

std::int64_t VipsImageSource::decodedBytes() const noexcept {
    // Sides are at most 10,000,000 and a pixel at most 65,535 bands of 16 bytes: the product
    // can pass 2^63, so it saturates.
    std::int64_t pixels = std::int64_t(storedWidth()) * storedHeight();
    std::int64_t pixelBytes = std::int64_t(header_->Bands) * static_cast<std::int64_t>(vips_format_sizeof(header_->BandFmt));
    if (pixelBytes <= 0) return 0;
    if (pixels > std::numeric_limits<std::int64_t>::max() / pixelBytes) return std::numeric_limits<std::int64_t>::max();
    return pixels * pixelBytes;
}

bool VipsImageSource::fitsInMemory() const noexcept {
    std::int64_t pixels = std::int64_t(storedWidth()) * storedHeight();
    return pixels <= maxDecodedPixels && decodedBytes() <= maxDecodingBytes / decodingPeakFactor(typeIdentifier_);
}

std::optional<VipsDecodedImage> VipsImageSource::createThumbnail(std::int64_t maxPixelSize) const {
    if (!fitsInMemory() || maxPixelSize < 1) return std::nullopt;
    // libvips bounds sizes to 10,000,000; a larger limit never shrinks anything either way.
    int size = static_cast<int>(std::min<std::int64_t>(maxPixelSize, VIPS_MAX_COORD));
    return decodeIntoMemory([&]() -> VipsImage* {
        VipsImage* thumbnail = nullptr;
        if (fileBytes_) {
            vips_thumbnail_buffer(const_cast<char*>(fileBytes_->data()), fileBytes_->size(), &thumbnail, size,
                                  "height", size, "size", VIPS_SIZE_DOWN, "option_string", failOnTruncation, nullptr);
        } else {
            vips::SourcePtr file = vips::newSource(file_);
            if (file)
                vips_thumbnail_source(file.get(), &thumbnail, size, "height", size, "size", VIPS_SIZE_DOWN,
                                      "option_string", failOnTruncation, nullptr);
        }
        return thumbnail;
    });
}

std::optional<VipsDecodedImage> VipsImageSource::createImage() const {
    if (!fitsInMemory()) return std::nullopt;
    // Read front to back: with random access the loader would first copy the whole file on
    // libvips's worker threads, also when the decoding is redone on one thread.
    return decodeIntoMemory([&]() -> VipsImage* {
        if (fileBytes_)
            return vips_image_new_from_buffer(fileBytes_->data(), fileBytes_->size(), "", "fail_on",
                                              VIPS_FAIL_ON_TRUNCATED, "access", VIPS_ACCESS_SEQUENTIAL, nullptr);
        vips::SourcePtr file = vips::newSource(file_);
        if (!file) return nullptr;
        return vips_image_new_from_source(file.get(), "", "fail_on", VIPS_FAIL_ON_TRUNCATED, "access",
                                          VIPS_ACCESS_SEQUENTIAL, nullptr);
    });
}

} // namespace VideoCore
