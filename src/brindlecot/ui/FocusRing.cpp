/*
 * Decides from focus and the keyboard-focus mark whether a ring is due, and strokes it.
 */
#include "brindlecot/ui/FocusRing.h"

#include "brindlecot/ui/Theme.h"

#include <QPainter>
#include <QStyleOption>
#include <QWidget>

bool FocusRing::isShown(const QWidget* widget) {
    return widget != nullptr && widget->hasFocus() &&
           widget->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

bool FocusRing::isShown(const QStyleOption& option) {
    return (option.state & QStyle::State_HasFocus) &&
           (option.state & QStyle::State_KeyboardFocusChange);
}

void FocusRing::paint(QPainter& painter, const QRectF& rect, qreal radius, bool dark) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Theme::accent(dark), width));
    painter.setBrush(Qt::NoBrush);
    // A stroke is centred on its path, so the path moves in by half the pen: a 40 by 20 rectangle
    // with radius 6 gives a 38 by 18 path with radius 5.
    const qreal half = width / 2;
    painter.drawRoundedRect(rect.adjusted(half, half, -half, -half), radius - half, radius - half);
    painter.restore();
}
