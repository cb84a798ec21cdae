/*
 * Paints icons by name and packs such paintings into 16 by 16 QIcons. Resource icons and system
 * symbols both go through paintCached, which takes the pixmap from the shared IconPixmapCache and
 * tells whether there was one. A failure passes from paintResourceIcon to paintSystemSymbol and on
 * to the dashed question mark, whose own last resort is a "?" in the painter's font.
 */
#include "brindlecot/ui/IconPainter.h"

#include "brindlecot/ui/IconPixmapCache.h"
#include "brindlecot/ui/SystemSymbol.h"

#include <QPainter>
#include <QPixmap>

#include <cmath>
#include <functional>
#include <optional>

namespace {

/// Draws icon `name` stretched to `rect` from the cache, at the pixel ratio of the painter's
/// device: tinted when `tint` is given, else in its own colours. False, drawing nothing, when
/// the bundle has no such icon or it does not parse.
bool paintCached(QPainter* painter, const QRectF& rect, const QString& name,
                 const std::optional<QColor>& tint) {
    IconPixmapCache& cache = IconPixmapCache::shared();
    // Nothing can be drawn here, but the answer still tells the caller whether the icon exists.
    if (rect.isEmpty())
        return cache.hasIcon(name);
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    // Rounds up so that the pixmap has no fewer pixels than the rectangle covers: 16.5 at ratio
    // 1.5 is 24.75, so 25. Drawing then scales it to the exact rectangle.
    const QSize pixels(int(std::ceil(rect.width() * ratio)), int(std::ceil(rect.height() * ratio)));
    const QPixmap pixmap = cache.pixmap(name, pixels, tint, ratio);
    if (pixmap.isNull())
        return false;
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawPixmap(rect, pixmap, QRectF(pixmap.rect()));
    painter->restore();
    return true;
}

/// The fallback symbol: a dashed square around a question mark.
void paintDashedQuestionMark(QPainter* painter, const QRectF& rect, const QColor& tint) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The line grows with the icon: 28 wide gives a pen of 2, and below 14 it stays at 1.
    QPen pen(tint, qMax(1.0, rect.width() / 14.0), Qt::DashLine);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    const qreal inset = pen.widthF();
    painter->drawRoundedRect(rect.adjusted(inset, inset, -inset, -inset), rect.width() / 6,
                             rect.width() / 6);
    const QString mark = SystemSymbol::resourceName(SystemSymbol::fallbackSymbol());
    const qreal side = rect.width() * 0.6;
    const QRectF markRect(rect.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    // Calls paintCached directly, because paintSystemSymbol sends the fallback symbol back to this
    // function and would recurse without end.
    if (!paintCached(painter, markRect, mark, tint)) {
        QFont font = painter->font();
        font.setPixelSize(qMax(1, int(rect.height() * 0.6)));
        painter->setFont(font);
        painter->drawText(rect, Qt::AlignCenter, QStringLiteral("?"));
    }
    painter->restore();
}

QIcon iconFromPainting(const std::function<void(QPainter*, const QRectF&)>& paint) {
    QIcon icon;
    // One pixmap of 16 pixels and one of 32, both painted in the same 16 by 16 coordinates because
    // the second carries ratio 2.
    for (const qreal scale : {1.0, 2.0}) {
        QPixmap pixmap(QSize(16, 16) * scale);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRectF(0, 0, 16, 16));
        // The painter must let go of the pixmap before the icon takes it.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

bool IconPainter::paintResourceIcon(QPainter* painter, const QRectF& rect, const QString& name,
                                    bool isTemplate, const QColor& tint) {
    if (paintCached(painter, rect, name, isTemplate ? std::optional(tint) : std::nullopt))
        return true;
    paintSystemSymbol(painter, rect, SystemSymbol::fallbackSymbol(), tint);
    return false;
}

void IconPainter::paintSystemSymbol(QPainter* painter, const QRectF& rect, const QString& symbol,
                                    const QColor& tint) {
    const QString name = SystemSymbol::resourceName(symbol);
    // The fallback symbol skips its own file here, since that file supplies just the mark inside
    // the dashed square.
    if (symbol == SystemSymbol::fallbackSymbol() || name.isEmpty() ||
        !paintCached(painter, rect, name, tint))
        paintDashedQuestionMark(painter, rect, tint);
}

QIcon IconPainter::menuIcon(const QString& name, const QColor& tint) {
    return iconFromPainting([&](QPainter* painter, const QRectF& rect) {
        paintResourceIcon(painter, rect, name, true, tint);
    });
}

QIcon IconPainter::symbolIcon(const QString& symbol, const QColor& tint) {
    return iconFromPainting([&](QPainter* painter, const QRectF& rect) {
        paintSystemSymbol(painter, rect, symbol, tint);
    });
}

QIcon IconPainter::emptyIcon() {
    // The pixmaps stay transparent but are still added, so the icon is not null and can hold its
    // place.
    return iconFromPainting([](QPainter*, const QRectF&) {});
}

bool IconPainter::hasResourceIcon(const QString& name) {
    return IconPixmapCache::shared().hasIcon(name);
}
