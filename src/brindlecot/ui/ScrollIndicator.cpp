/*
 * Lays out and paints a scroll bar that is nothing but a handle, and leaves other controls to
 * QCommonStyle. One helper computes the handle's place from the slider option; subControlRect
 * turns it into the handle and the page areas beside it, and drawComplexControl asks
 * subControlRect for the handle it paints. Drawing and hit testing therefore rest on the same
 * numbers. No geometry is kept between calls; the only state is the dark flag that picks the
 * colours.
 */
#include "brindlecot/ui/ScrollIndicator.h"

#include "brindlecot/ui/Theme.h"

#include <QPainter>
#include <QStyleOption>

namespace {

// Blends channel by channel, from `under` at 0 to `over` at 1. The alpha of both inputs is
// ignored, so the result is opaque.
QColor mixed(const QColor& under, const QColor& over, qreal amount) {
    const auto channel = [amount](float a, float b) { return a + (b - a) * float(amount); };
    return QColor::fromRgbF(channel(under.redF(), over.redF()),
                            channel(under.greenF(), over.greenF()),
                            channel(under.blueF(), over.blueF()));
}

/// The handle's extent along the bar, from its first pixel to one past its last.
struct HandleSpan {
    int start = 0;
    int length = 0;
};

// The handle takes the page's share of the content. With a track of 200, a range of 0 to 600 and a
// page step of 200, the content is 800 and the handle 50 long; position 300 puts it halfway along
// the remaining 150, at 75.
HandleSpan handleSpan(const QStyleOptionSlider& bar) {
    const bool vertical = bar.orientation == Qt::Vertical;
    const int track = vertical ? bar.rect.height() : bar.rect.width();
    // Widened before subtracting, since the distance between two ints may not fit in an int.
    const qint64 range = qint64(bar.maximum) - bar.minimum;
    // With nothing to scroll the handle fills the track, which leaves both page areas empty.
    if (range <= 0 || track <= 0)
        return {0, track};
    const qint64 content = range + bar.pageStep;
    // The lower bound is capped by the track because qBound needs its minimum to be no larger than
    // its maximum: a track of 10 gives a handle of 10, not 24.
    const int length = qBound(qMin(ScrollIndicator::minimumHandleLength, track),
                              int(qint64(track) * bar.pageStep / qMax<qint64>(1, content)), track);
    // The slider position, unlike the value, follows a drag even when the bar's tracking is off.
    const int start = QStyle::sliderPositionFromValue(bar.minimum, bar.maximum, bar.sliderPosition,
                                                      track - length, bar.upsideDown);
    return {start, length};
}

QRect alongBar(const QStyleOptionSlider& bar, int start, int length) {
    if (bar.orientation == Qt::Vertical)
        return {bar.rect.left(), bar.rect.top() + start, bar.rect.width(), length};
    return {bar.rect.left() + start, bar.rect.top(), length, bar.rect.height()};
}

} // namespace

ScrollIndicator::ScrollIndicator(bool dark, QObject* parent)
    : m_dark(dark) {
    // QCommonStyle's constructor takes no parent, so ownership is set here.
    setParent(parent);
}

QColor ScrollIndicator::handleColor(bool pressed) const {
    // Enough of the label colour for 3:1 against the surface, as any control's edge has.
    return mixed(Theme::surface(m_dark), Theme::primaryLabel(m_dark), pressed ? 0.6 : 0.45);
}

void ScrollIndicator::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                         QPainter* painter, const QWidget* widget) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || bar == nullptr) {
        QCommonStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    if (bar->maximum <= bar->minimum)
        return;
    const bool vertical = bar->orientation == Qt::Vertical;
    const QRect handle = subControlRect(control, option, SC_ScrollBarSlider, widget);
    // (11 - 7) / 2 = 2 pixels come off every side, the ends included: a handle of 24 is painted 20
    // long, while the area that takes the mouse keeps its full size.
    const int inset = (extent - thickness) / 2;
    const QRect body = handle.adjusted(inset, inset, -inset, -inset);
    if (body.isEmpty())
        return;
    // Sunken alone does not say which part is held, so the handle must also be the active one.
    const bool pressed =
        (bar->state & State_Sunken) && (bar->activeSubControls & SC_ScrollBarSlider);
    const QColor color = handleColor(pressed);
    // An opaque colour and a pixel-aligned middle keep the long part of the handle on the
    // raster engine's plain rectangle fill; only the two round caps are antialiased.
    const int cap = vertical ? body.width() : body.height();
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(color);
    painter->setRenderHint(QPainter::Antialiasing);
    // A body no longer than it is wide has no room for two caps and a middle.
    if ((vertical ? body.height() : body.width()) <= cap) {
        painter->drawEllipse(QRectF(body));
        painter->restore();
        return;
    }
    const QRectF first(body.left(), body.top(), cap, cap);
    // QRect's bottom() and right() name the last pixel inside, hence the 1 added to reach the true
    // edge.
    const QRectF last = vertical ? QRectF(body.left(), body.bottom() + 1 - cap, cap, cap)
                                 : QRectF(body.right() + 1 - cap, body.top(), cap, cap);
    painter->drawEllipse(first);
    painter->drawEllipse(last);
    painter->setRenderHint(QPainter::Antialiasing, false);
    // Rounded down so that the middle overlaps the caps: a cap of 7 has its centre at 3.5 and the
    // rectangle begins at 3, leaving no gap.
    const int half = cap / 2;
    painter->fillRect(
        vertical ? body.adjusted(0, half, 0, -half) : body.adjusted(half, 0, -half, 0), color);
    painter->restore();
}

// The page areas and the handle tile the track without gap or overlap, for example 75, 50 and 75
// of 200.
QRect ScrollIndicator::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                      SubControl subControl, const QWidget* widget) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || bar == nullptr)
        return QCommonStyle::subControlRect(control, option, subControl, widget);
    const HandleSpan handle = handleSpan(*bar);
    const int track = bar->orientation == Qt::Vertical ? bar->rect.height() : bar->rect.width();
    switch (subControl) {
    case SC_ScrollBarGroove:
        return bar->rect;
    case SC_ScrollBarSlider:
        return alongBar(*bar, handle.start, handle.length);
    case SC_ScrollBarSubPage:
        return alongBar(*bar, 0, handle.start);
    case SC_ScrollBarAddPage:
        return alongBar(*bar, handle.start + handle.length, track - handle.start - handle.length);
    default:
        // No arrow buttons and no first/last buttons.
        return {};
    }
}

int ScrollIndicator::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                 const QWidget* widget) const {
    switch (metric) {
    case PM_ScrollBarExtent:
        return extent;
    case PM_ScrollBarSliderMin:
        return minimumHandleLength;
    default:
        return QCommonStyle::pixelMetric(metric, option, widget);
    }
}
