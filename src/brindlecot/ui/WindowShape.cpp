/*
 * Gives a window its rounded corners, by transparency or by a mask. prepare() must run before the
 * native window exists; apply() then picks the method for each showing, and fill() follows the
 * window's translucency when surfaces are painted. The shapes all come from outline(), so mask and
 * painted edge share one radius.
 */
#include "brindlecot/ui/WindowShape.h"

#include <QColor>
#include <QPainter>
#include <QWidget>

namespace {

/// The window's outline in `widget`'s coordinates.
QPainterPath outlineIn(const QWidget* widget) {
    const QWidget* window = widget->window();
    // The outline is shifted into the widget's coordinates: for a widget at (0, 40) in the window,
    // the outline's top lies at y = -40.
    return WindowShape::outline(window->size())
        .translated(-QPointF(widget->mapTo(window, QPoint(0, 0))));
}

} // namespace

QPainterPath WindowShape::outline(const QSize& size) {
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), cornerRadius, cornerRadius);
    return path;
}

QRegion WindowShape::mask(const QSize& size) {
    return QRegion(outline(size).toFillPolygon().toPolygon(), Qt::WindingFill);
}

bool WindowShape::isTranslucent(const QWidget* window) {
    return window->testAttribute(Qt::WA_TranslucentBackground);
}

void WindowShape::prepare(QWidget* window, bool compositing) {
    // Once the native window has been created the attribute is left alone, and apply() falls back
    // to the mask.
    if (compositing && !window->testAttribute(Qt::WA_WState_Created))
        window->setAttribute(Qt::WA_TranslucentBackground);
}

void WindowShape::apply(QWidget* window, bool compositing) {
    if (compositing && isTranslucent(window)) {
        // Removes a mask left from an earlier showing without a compositor.
        window->clearMask();
        return;
    }
    window->setMask(mask(window->size()));
}

void WindowShape::fill(QPainter& painter, const QWidget* widget, const QColor& color) {
    // In an opaque window the mask cuts the corners, so a plain rectangle is enough.
    if (!isTranslucent(widget->window())) {
        painter.fillRect(widget->rect(), color);
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(outlineIn(widget), color);
    painter.restore();
}
