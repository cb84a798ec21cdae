/*
 * Lets a QIcon render a bundled icon on demand instead of holding ready-made pixmaps. Direct
 * painting and pixmap requests both end in IconPainter::paintResourceIcon with the same name and
 * tint, and pixmap() is scaledPixmap() at scale 1.
 */
#include "brindlecot/ui/TemplateIconEngine.h"

#include "brindlecot/ui/IconPainter.h"

#include <QPainter>
#include <QPixmap>

#include <cmath>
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
    // Rounding up keeps fractional scales from cutting off an edge: 15 at 1.5 is 22.5, so 23
    // pixels. The minimum of 1 avoids a null pixmap, which cannot be painted on.
    const QSize pixels(qMax(1, int(std::ceil(size.width() * scale))),
                       qMax(1, int(std::ceil(size.height() * scale))));
    QPixmap pixmap(pixels);
    // A new pixmap's contents are undefined until filled.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    IconPainter::paintResourceIcon(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)), m_name, true,
                                   m_tint);
    painter.end();
    // Set only after painting, so that the drawing above works in raw pixels; set earlier, the
    // ratio would scale the painter's coordinates a second time.
    pixmap.setDevicePixelRatio(scale);
    return pixmap;
}

QList<QSize> TemplateIconEngine::availableSizes(QIcon::Mode, QIcon::State) {
    return m_sizes;
}

// The caller owns the copy, which shares no mutable state with this engine.
QIconEngine* TemplateIconEngine::clone() const {
    return new TemplateIconEngine(m_name, m_tint, m_sizes);
}

QString TemplateIconEngine::key() const {
    return QStringLiteral("TemplateIconEngine");
}
