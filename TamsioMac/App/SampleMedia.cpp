#include "TamsioMac/App/SampleMedia.h"

#include <QImageWriter>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <array>
#include <cmath>
#include <system_error>

namespace TamsioMac {

namespace {

int clampChannel(int value) { return std::clamp(value, 0, 255); }

QString nativePath(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// The earlier run's file goes first; when it cannot go, writing over it fails and says so.
void removeEarlierRun(const std::filesystem::path& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

// An opaque RGBA picture whose every pixel comes from `rowOf(y)(x, grain)`, the generator advanced
// once per pixel, top row first. The row function lets a row's own terms be worked out once.
template <typename RowOf>
QImage grainPicture(int width, int height, std::uint64_t seed, RowOf rowOf) {
    QImage image(width, height, QImage::Format_RGBA8888);
    if (image.isNull()) return image;
    image.fill(Qt::white);
    SampleGrain grain(seed);
    for (int y = 0; y < height; ++y) {
        const auto colourAt = rowOf(y);
        uchar* pixel = image.scanLine(y);
        for (int x = 0; x < width; ++x, pixel += 4) {
            const std::array<int, 3> rgb = colourAt(x, grain.next());
            for (int channel = 0; channel < 3; ++channel) pixel[channel] = static_cast<uchar>(clampChannel(rgb[channel]));
            pixel[3] = 255;
        }
    }
    return image;
}

} // namespace

QImage sampleScreenshotPixels() {
    constexpr int width = 2400;
    constexpr int height = 1500;
    return grainPicture(width, height, SampleGrain::screenshotSeed, [](int y) {
        const double fy = static_cast<double>(y) / height;
        const double a = 160 * fy + 45;
        const double w = 30 * std::sin(7 * fy);
        return [fy, a, w](int x, std::uint64_t state) {
            const double fx = static_cast<double>(x) / width;
            const int n = static_cast<int>((state >> 59) & 7) - 3;
            // Each channel is truncated toward zero before the grain is added.
            return std::array<int, 3>{static_cast<int>(190 * fx + 22 + w) + n,
                                      static_cast<int>(28 * std::cos(6 * fx) + a) + n,
                                      static_cast<int>(125 * (1 - fx) * fy + 95) + n};
        };
    });
}

QImage sampleDocumentPixels() {
    constexpr int width = 1400;
    constexpr int height = 1800;
    return grainPicture(width, height, SampleGrain::documentSeed, [](int y) {
        return [y](int x, std::uint64_t state) {
            const int n = static_cast<int>((state >> 60) & 7);
            return std::array<int, 3>{std::min(180 * x / width + n, 213) + 42, 170 * y / height + 52 + n, 172 + n};
        };
    });
}

std::optional<std::filesystem::path> createSampleRetinaPNG(const std::filesystem::path& folder) {
    const QImage image = sampleScreenshotPixels();
    if (image.isNull()) return std::nullopt;
    const auto path = folder / sampleScreenshotFileName;
    removeEarlierRun(path);
    QImageWriter writer(nativePath(path), "png");
    if (!writer.write(image)) return std::nullopt;
    return path;
}

std::optional<std::filesystem::path> createSampleHeavyPDF(const std::filesystem::path& folder) {
    const auto path = folder / sampleDocumentFileName;
    removeEarlierRun(path);
    // Opaque: written as plain RGB, with no soft mask beside it.
    const QImage picture = sampleDocumentPixels().convertToFormat(QImage::Format_RGB888);
    if (picture.isNull()) return std::nullopt;

    QPdfWriter writer(nativePath(path));
    // One unit is one point, so the page's rectangle is the US Letter media box, 612 x 792.
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QPageSize::Letter));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    if (!painter.begin(&writer)) return std::nullopt;
    // Without this the picture would be stored as a JPEG and its pixels would change.
    painter.setRenderHint(QPainter::LosslessImageRendering);
    const QRectF page(0, 0, 612, 792);
    for (int index = 0; index < 2; ++index) {
        if (index > 0 && !writer.newPage()) return std::nullopt;
        painter.drawImage(page, picture);
    }
    if (!painter.end()) return std::nullopt;
    return path;
}

} // namespace TamsioMac
