/*
 * Paints vector icons and wraps them as small menu icons. Public calls resolve a name through a
 * shared cache of parsed files, then draw the icon either in its own colours or as a tinted shape.
 * Whatever cannot be resolved ends in the dashed question mark, so a paint call leaves something
 * visible given a visible tint. The menu icons run the same painting code on pixmaps.
 */
#include "brindlecot/ui/IconPainter.h"

#include "brindlecot/ui/AppResources.h"
#include "brindlecot/ui/SystemSymbol.h"
#include "brindlecot/ui/VectorIcon.h"

#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <cmath>
#include <functional>
#include <memory>

namespace {

/// Parsed icons by name; a name whose file is missing or broken maps to null.
const VectorIcon* parsedIcon(const QString& name) {
    // Entries are never removed, so the raw pointers handed out stay valid after later insertions.
    // Nothing locks the cache, so calls have to come from one thread.
    static QHash<QString, std::shared_ptr<const VectorIcon>> cache;
    const auto found = cache.constFind(name);
    if (found != cache.constEnd())
        return found->get();
    std::shared_ptr<const VectorIcon> parsed;
    if (const auto path = AppResources::bundle().resourcePath(name, QStringLiteral("svg"))) {
        auto icon = std::make_shared<const VectorIcon>(VectorIcon::fromFile(*path));
        if (icon->isValid())
            parsed = std::move(icon);
    }
    // Failures are stored as null too, so a bad name is not looked up on each repaint; a file that
    // appears later is not noticed until the program restarts.
    cache.insert(name, parsed);
    return parsed.get();
}

// Needs a non-null icon; the callers check for that first. The tint matters only for a template.
void paintRendered(QPainter* painter, const QRectF& rect, const VectorIcon* icon, bool isTemplate,
                   const QColor& tint) {
    if (!isTemplate) {
        icon->paint(painter, rect);
        return;
    }
    // Renders at device resolution to stay sharp: a 17 wide rectangle at a ratio of 1.5 needs 25.5
    // pixels and gets 26. The lower bound of 1 avoids a null image for an empty rectangle.
    const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QSize pixels(qMax(1, int(std::ceil(rect.width() * scale))),
                       qMax(1, int(std::ceil(rect.height() * scale))));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter imagePainter(&image);
        imagePainter.setRenderHint(QPainter::Antialiasing);
        icon->paint(&imagePainter, QRectF(QPointF(0, 0), QSizeF(pixels)));
        // Replaces the colour wherever the icon left coverage and keeps its alpha. This is done on
        // a separate image because on the target itself it would also tint the background already
        // painted there.
        imagePainter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        imagePainter.fillRect(image.rect(), tint);
    }
    image.setDevicePixelRatio(scale);
    painter->drawImage(rect, image);
}

/// The fallback symbol: a dashed square around a question mark.
void paintDashedQuestionMark(QPainter* painter, const QRectF& rect, const QColor& tint) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPen pen(tint, qMax(1.0, rect.width() / 14.0), Qt::DashLine);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // Moving the outline in by a full pen width keeps the stroke inside the rectangle: at width 28
    // the pen is 2 and the square is 24 wide.
    const qreal inset = pen.widthF();
    painter->drawRoundedRect(rect.adjusted(inset, inset, -inset, -inset), rect.width() / 6,
                             rect.width() / 6);
    const QString mark = SystemSymbol::resourceName(SystemSymbol::fallbackSymbol());
    // Goes to the parsed icon directly, because paintSystemSymbol sends the fallback symbol back
    // to this function and would recurse without end. If that icon is missing as well, a plain
    // text character takes its place.
    if (const VectorIcon* icon = parsedIcon(mark)) {
        const qreal side = rect.width() * 0.6;
        paintRendered(painter,
                      QRectF(rect.center() - QPointF(side / 2, side / 2), QSizeF(side, side)), icon,
                      true, tint);
    } else {
        QFont font = painter->font();
        font.setPixelSize(qMax(1, int(rect.height() * 0.6)));
        painter->setFont(font);
        painter->drawText(rect, Qt::AlignCenter, QStringLiteral("?"));
    }
    painter->restore();
}

QIcon iconFromPainting(const std::function<void(QPainter*, const QRectF&)>& paint) {
    QIcon icon;
    // One pixmap of 16 pixels and one of 32, so that QIcon has a sharp version for normal and for
    // double density screens.
    for (const qreal scale : {1.0, 2.0}) {
        QPixmap pixmap(QSize(16, 16) * scale);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRectF(0, 0, 16, 16));
        // The painter must let go of the pixmap before it is copied into the icon.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

bool IconPainter::paintResourceIcon(QPainter* painter, const QRectF& rect, const QString& name,
                                    bool isTemplate, const QColor& tint) {
    if (const VectorIcon* icon = parsedIcon(name)) {
        paintRendered(painter, rect, icon, isTemplate, tint);
        return true;
    }
    // The fallback uses the tint even when the caller asked for an icon in its own colours, so the
    // tint should be valid in both cases.
    paintSystemSymbol(painter, rect, SystemSymbol::fallbackSymbol(), tint);
    return false;
}

void IconPainter::paintSystemSymbol(QPainter* painter, const QRectF& rect, const QString& symbol,
                                    const QColor& tint) {
    const QString name = SystemSymbol::resourceName(symbol);
    const VectorIcon* icon = name.isEmpty() ? nullptr : parsedIcon(name);
    // The fallback symbol takes this path even if its file parses, so that it gets its dashed
    // frame.
    if (icon == nullptr || symbol == SystemSymbol::fallbackSymbol()) {
        paintDashedQuestionMark(painter, rect, tint);
        return;
    }
    paintRendered(painter, rect, icon, true, tint);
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

// Painting nothing leaves transparent pixmaps, so the icon is not null and still takes up its 16
// by 16 slot.
QIcon IconPainter::emptyIcon() {
    return iconFromPainting([](QPainter*, const QRectF&) {});
}

bool IconPainter::hasResourceIcon(const QString& name) {
    return parsedIcon(name) != nullptr;
}
