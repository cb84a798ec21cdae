/*
 * Serves one named bundled icon in a fixed tint, either straight onto a painter or as a pixmap.
 * Both pixmap methods meet in scaledPixmap, which asks the shared cache first and paints a pixmap
 * itself only when the cache returns a null one. Mode and state are ignored on each path, so a
 * disabled icon looks like a normal one.
 */
#include "brindlecot/ui/TemplateIconEngine.h"

#include "brindlecot/ui/IconPainter.h"
#include "brindlecot/ui/IconPixmapCache.h"

#include <QPainter>
#include <QPixmap>

#include <utility>

TemplateIconEngine::TemplateIconEngine(QString name, QColor tint, QList<QSize> sizes)
    : m_name(std::move(name))
    , m_tint(tint)
    , m_sizes(std::move(sizes)) {}

void TemplateIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) {
    IconPainter::paintResourceIcon(painter, QRectF(rect), m_name, true, m_tint);
}

QPixmap TemplateIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    return scaledPixmap(size, mode, state, 1.0);
}

QPixmap TemplateIconEngine::scaledPixmap(const QSize& size, QIcon::Mode, QIcon::State,
                                         qreal scale) {
    // QIcon asks for the size in device pixels, and for the ratio the pixmap is to carry.
    const QSize pixels = size.expandedTo(QSize(1, 1));
    const QPixmap cached = IconPixmapCache::shared().pixmap(m_name, pixels, m_tint, scale);
    if (!cached.isNull())
        return cached;
    QPixmap pixmap(pixels);
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // Once the pixmap carries its ratio, the painter works in logical units, so the pixel size is
    // divided back: 44 pixels at ratio 2 are painted as a 22 by 22 rectangle.
    IconPainter::paintResourceIcon(&painter, QRectF(QPointF(0, 0), QSizeF(pixels) / scale), m_name,
                                   true, m_tint);
    painter.end();
    return pixmap;
}

QList<QSize> TemplateIconEngine::availableSizes(QIcon::Mode, QIcon::State) {
    return m_sizes;
}

QIconEngine* TemplateIconEngine::clone() const {
    return new TemplateIconEngine(m_name, m_tint, m_sizes);
}

QString TemplateIconEngine::key() const {
    return QStringLiteral("TemplateIconEngine");
}
