/*
 * Turns a bundle's SVG files into pixmaps in two cached steps: renderer parses a file once per
 * name, and pixmap renders it once per key. Neither map is ever trimmed, so memory grows with each
 * new size, tint and ratio requested.
 */
#include "brindlecot/ui/IconPixmapCache.h"

#include "brindlecot/ui/AppResources.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <utility>

IconPixmapCache::IconPixmapCache(ResourceBundle bundle)
    : m_bundle(std::move(bundle)) {}

IconPixmapCache::~IconPixmapCache() = default;

IconPixmapCache& IconPixmapCache::shared() {
    static IconPixmapCache cache(AppResources::bundle());
    return cache;
}

bool IconPixmapCache::hasIcon(const QString& name) {
    return renderer(name) != nullptr;
}

QPixmap IconPixmapCache::pixmap(const QString& name, const QSize& pixels,
                                const std::optional<QColor>& tint, qreal devicePixelRatio) {
    if (pixels.isEmpty())
        return {};
    // No tint and a tint whose value is 0 remain different keys, because the optionals are
    // compared.
    const Key key{name, pixels, tint ? std::optional<quint64>(tint->rgba64()) : std::nullopt,
                  devicePixelRatio};
    if (const auto found = m_pixmaps.constFind(key); found != m_pixmaps.constEnd())
        return *found;
    QSvgRenderer* svg = renderer(name);
    if (svg == nullptr)
        return {};

    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, which would show wherever the SVG paints nothing.
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is moved into the pixmap.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        svg->render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
        if (tint) {
            // A template keeps only its coverage: whatever colours the file names, or none
            // (an outline in currentColor), the shape comes out in the tint.
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(image.rect(), *tint);
        }
    }
    QPixmap pixmap = QPixmap::fromImage(std::move(image));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    m_pixmaps.insert(key, pixmap);
    return pixmap;
}

QSvgRenderer* IconPixmapCache::renderer(const QString& name) {
    if (const auto found = m_renderers.constFind(name); found != m_renderers.constEnd())
        return found->get();
    std::shared_ptr<QSvgRenderer> svg;
    if (const auto path = m_bundle.resourcePath(name, QStringLiteral("svg"))) {
        auto read = std::make_shared<QSvgRenderer>(*path);
        if (read->isValid())
            svg = std::move(read);
    }
    // A failure is stored as a null pointer, which the lookup above finds like any other entry.
    // The map's shared ownership keeps the returned raw pointer valid.
    m_renderers.insert(name, svg);
    return svg.get();
}
