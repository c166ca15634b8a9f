/*
 * Turns symbol names into tinted pixmaps. Each name is looked up in a fixed table that may map it
 * to a freedesktop theme icon. A theme icon is used when the current theme has one; otherwise a
 * bundled SVG from the Qt resource is used. Before any lookup, a one-time setup registers the
 * resource and makes Adwaita the theme or the fallback theme. Pixmaps are cached twice: the drawn
 * shape per symbol and device size, and the tinted result per colour as well.
 */
#include "TamsioMac/Views/Kit/KitIcons.h"

#include <QFile>
#include <QHash>
#include <QIcon>
#include <QPainter>
#include <QStandardPaths>

#include <cmath>

// Qt's resource initialiser must be named outside any namespace.
static void initKitIconsResource() { Q_INIT_RESOURCE(KitIcons); }

namespace TamsioMac {

namespace {

// Pairs a symbol name with its freedesktop icon name. Names missing from the table draw nothing.
struct SymbolSource {
    const char* symbol;
    const char* themeName; // freedesktop name, or nullptr when no theme has a like icon
};

// The theme icons are the symbolic (monochrome) ones, so that one tint colours them fully.
constexpr SymbolSource symbolSources[] = {
    {"arrow.down.right.and.arrow.up.left", nullptr},
    {"tray.and.arrow.down", nullptr},
    {"pin", "view-pin-symbolic"},
    {"pin.fill", "view-pin-symbolic"},
    {"gearshape.fill", "emblem-system-symbolic"},
    {"sparkles", nullptr},
    {"internaldrive.fill", "drive-harddisk-symbolic"},
    {"arrow.clockwise", "view-refresh-symbolic"},
    {"info.circle.fill", nullptr},
    {"xmark", "window-close-symbolic"},
    {"arrow.down.circle.fill", nullptr},
    {"square.and.arrow.down", nullptr},
    {"square.and.arrow.down.on.square", nullptr},
    {"plus", "list-add-symbolic"},
    {"film.fill", "video-x-generic-symbolic"},
    {"photo.fill", "image-x-generic-symbolic"},
    {"doc.richtext.fill", "x-office-document-symbolic"},
    {"waveform.circle.fill", "audio-x-generic-symbolic"},
    {"waveform", nullptr},
    {"play.fill", "media-playback-start-symbolic"},
    {"pause.fill", "media-playback-pause-symbolic"},
    {"speaker.slash.fill", "audio-volume-muted-symbolic"},
    {"speaker.wave.2.fill", "audio-volume-high-symbolic"},
    {"arrow.right", nullptr},
    {"checkmark", "object-select-symbolic"},
    {"doc.on.clipboard", "edit-copy-symbolic"},
    {"eye.fill", "view-reveal-symbolic"},
    {"folder.fill", "folder-symbolic"},
    {"trash.fill", "user-trash-symbolic"},
    {"circle.fill", nullptr},
    {"magnifyingglass", "edit-find-symbolic"},
    {"xmark.circle.fill", nullptr},
    {"record.circle.fill", nullptr},
    {"doc.on.clipboard.fill", "edit-paste-symbolic"},
    {"rectangle.inset.bottomright.filled", nullptr},
    {"tray.and.arrow.down.fill", nullptr},
    {"target", nullptr},
    {"arrow.triangle.2.circlepath", nullptr},
    {"checkmark.shield.fill", nullptr},
    {"checkmark.circle.fill", nullptr},
    {"sparkles.rectangle.stack.fill", nullptr},
    {"hand.draw.fill", nullptr},
};

const SymbolSource* findSource(const QString& symbol) {
    for (const SymbolSource& source : symbolSources) {
        if (symbol == QLatin1String(source.symbol)) return &source;
    }
    return nullptr;
}

// Dots become hyphens, so "pin.fill" maps to ":/tamsio/kit/icons/pin-fill.svg".
QString bundledPath(const QString& symbol) {
    return QStringLiteral(":/tamsio/kit/icons/") + QString(symbol).replace(u'.', u'-') + QStringLiteral(".svg");
}

void useAdwaitaWhenNoTheme() {
    // The static initialiser runs once per process, on the first call from either public function.
    static const bool done = [] {
        initKitIconsResource();
        // Offscreen and bare X sessions name no theme and search no system folder; a desktop's
        // own theme still wins, with Adwaita behind it for the icons that theme lacks.
        QStringList searchPaths = QIcon::themeSearchPaths();
        // Every icons folder under the standard data locations is appended, skipping those already
        // listed, so theme lookups can reach system-installed themes.
        for (const QString& folder :
             QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                       QStandardPaths::LocateDirectory)) {
            if (!searchPaths.contains(folder)) searchPaths.append(folder);
        }
        QIcon::setThemeSearchPaths(searchPaths);
        if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
            QIcon::setThemeName(QStringLiteral("Adwaita"));
        QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
        return true;
    }();
    (void)done;
}

// A theme icon is used only if the theme actually has it; otherwise the bundled SVG is used, as it
// is for table entries with no theme name.
QIcon iconFor(const SymbolSource& source) {
    if (source.themeName) {
        const QString name = QLatin1String(source.themeName);
        if (QIcon::hasThemeIcon(name)) return QIcon::fromTheme(name);
    }
    return QIcon(bundledPath(QLatin1String(source.symbol)));
}

// A new QPixmap's content is undefined, so it is cleared to transparent before the icon is painted
// over it.
QPixmap drawn(const QIcon& icon, int devicePixels) {
    QPixmap pixmap(devicePixels, devicePixels);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    icon.paint(&painter, QRect(0, 0, devicePixels, devicePixels));
    return pixmap;
}

// SourceIn keeps each pixel's alpha but replaces its colour, so every shape, whatever its own
// colours, comes out in one solid tint with its edges still antialiased.
QPixmap tinted(const QPixmap& shape, const QColor& colour) {
    QPixmap pixmap = shape.copy();
    QPainter painter(&pixmap);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), colour);
    return pixmap;
}

} // namespace

// True only when the symbol is in the table and its SVG exists in the resource; a theme icon alone
// does not count.
bool hasBundledSymbol(const QString& symbol) {
    useAdwaitaWhenNoTheme();
    return findSource(symbol) && QFile::exists(bundledPath(symbol));
}

// An unknown symbol, or a size below 1, gives a null pixmap.
QPixmap kitSymbol(const QString& symbol, const QColor& colour, int pixelSize, double devicePixelRatio) {
    useAdwaitaWhenNoTheme();
    const SymbolSource* source = findSource(symbol);
    if (!source || pixelSize < 1) return {};
    // Pixmaps are drawn at device resolution: 16 px at a ratio of 2.0 is a 32 px square.
    const int devicePixels = static_cast<int>(std::lround(pixelSize * devicePixelRatio));
    const QString shapeKey = symbol + u'|' + QString::number(devicePixels);
    // The colour is keyed by its RGBA value, so equal colours share one entry however they were
    // made.
    const QString key = shapeKey + u'|' + QString::number(colour.rgba(), 16);
    static QHash<QString, QPixmap> cache;
    auto found = cache.constFind(key);
    if (found != cache.constEnd()) return *found;
    // Drawing the icon is the costly part: its shape is drawn once per size, and each colour is
    // only a fill through it.
    static QHash<QString, QPixmap> shapes;
    auto shape = shapes.constFind(shapeKey);
    if (shape == shapes.constEnd()) shape = shapes.insert(shapeKey, drawn(iconFor(*source), devicePixels));
    QPixmap pixmap = tinted(*shape, colour);
    // The ratio is set so the 32-pixel pixmap paints as 16 logical pixels.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    cache.insert(key, pixmap);
    return pixmap;
}

} // namespace TamsioMac
