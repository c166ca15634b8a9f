/*
 * Answers whether a TIFF's first image directory holds the GPS directory tag, reading only the
 * header and that directory. A small reader decodes integers in the file's byte order and fills
 * buffers from given offsets. The probe picks the classic or BigTIFF layout from the version,
 * reads the entry count, then reads every entry at once and scans their tags.
 */
#include "VideoCore/Platform/Vips/ImageTIFFGPSProbe.h"

#include <cstdint>
#include <vector>

namespace VideoCore {

namespace {

constexpr std::uint16_t gpsDirectoryTag = 34853;
// A directory holds a few dozen entries; this bounds the read of a corrupt count.
constexpr std::uint64_t maxDirectoryEntries = 4096;
// Keeps offset arithmetic and the conversion to a stream offset from overflowing.
constexpr std::uint64_t maxFileOffset = std::uint64_t(1) << 62;

class TIFFReader {
public:
    TIFFReader(const SourceFile& file, bool bigEndian) : file_(file), bigEndian_(bigEndian) {}

    // Loops because a read may return fewer bytes than asked; a zero or negative result fails the
    // whole read, so a file that ends early answers false.
    bool read(std::uint64_t offset, std::size_t size, std::vector<unsigned char>& bytes) {
        bytes.resize(size);
        for (std::size_t filled = 0; filled < size;) {
            std::int64_t got = file_.readAt(bytes.data() + filled, size - filled, static_cast<std::int64_t>(offset + filled));
            if (got <= 0) return false;
            filled += static_cast<std::size_t>(got);
        }
        return true;
    }

    // Builds the value most significant byte first: the little-endian bytes {0x2A, 0x00} are
    // visited at index 1, then 0, giving 42.
    std::uint64_t number(const unsigned char* bytes, std::size_t size) const {
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < size; ++i) {
            std::size_t index = bigEndian_ ? i : size - 1 - i;
            value = (value << 8) | bytes[index];
        }
        return value;
    }

private:
    const SourceFile& file_;
    bool bigEndian_;
};

} // namespace

bool tiffHasGPSDirectory(const SourceFile& file) {
    unsigned char header[16] = {};
    if (file.readAt(header, 8, 0) != 8) return false;
    bool bigEndian;
    if (header[0] == 'I' && header[1] == 'I') bigEndian = false;
    else if (header[0] == 'M' && header[1] == 'M') bigEndian = true;
    else return false;

    TIFFReader reader(file, bigEndian);
    std::uint64_t version = reader.number(header + 2, 2);
    std::vector<unsigned char> bytes;
    std::uint64_t directoryOffset;
    std::size_t countSize, entrySize;
    // 42 is classic TIFF: a 4-byte offset at byte 4, a 2-byte count and 12-byte entries. 43 is
    // BigTIFF, whose 8-byte offset sits at byte 8.
    if (version == 42) {
        directoryOffset = reader.number(header + 4, 4);
        countSize = 2;
        entrySize = 12;
    } else if (version == 43) {
        if (!reader.read(8, 8, bytes)) return false;
        directoryOffset = reader.number(bytes.data(), 8);
        countSize = 8;
        entrySize = 20;
    } else {
        return false;
    }

    if (directoryOffset > maxFileOffset) return false;
    if (!reader.read(directoryOffset, countSize, bytes)) return false;
    std::uint64_t count = reader.number(bytes.data(), countSize);
    if (count > maxDirectoryEntries) return false;
    // The count cap bounds this read to 4096 x 20 = 81,920 bytes, and each entry's tag is its
    // first two bytes.
    if (!reader.read(directoryOffset + countSize, static_cast<std::size_t>(count) * entrySize, bytes)) return false;
    for (std::uint64_t i = 0; i < count; ++i)
        if (reader.number(bytes.data() + i * entrySize, 2) == gpsDirectoryTag) return true;
    return false;
}

} // namespace VideoCore
