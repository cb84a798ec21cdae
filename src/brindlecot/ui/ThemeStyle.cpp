/*
 * Draws push buttons, text fields and checkboxes in the theme's colours and leaves other drawing
 * to Fusion. Qt calls drawPrimitive, which sends four kinds of element to the helpers below; each
 * helper that needs the appearance derives it from the option's palette, so the style keeps no
 * light or dark state of its own. pixelMetric and sizeFromContents reserve the room that those
 * drawings need, so sizes and drawing must change together. One instance, owned by the application
 * object, serves each control passed to apply().
 */
#include "brindlecot/ui/ThemeStyle.h"

#include "brindlecot/ui/FocusRing.h"
#include "brindlecot/ui/Theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOption>

#include <cmath>

namespace {

constexpr qreal kButtonRadius = 5;
constexpr qreal kFieldRadius = 4;
constexpr qreal kCheckBoxSide = 14;
constexpr qreal kCheckBoxRadius = 3.5;
// The square plus room for the focus ring on every side.
constexpr int kIndicatorSide = 18;
// Room between a button's title and its rounded edge, on each side.
constexpr int kButtonTitleRoom = 5;

/// A 1-point line whose middle falls on pixel centres, so that it is as crisp (and as
/// contrasting) as its colour.
QRectF lineRect(const QRectF& rect) {
    // A 100 by 24 rectangle at the origin becomes 99 by 23 at (0.5, 0.5), so a 1-point pen reaches
    // exactly to the original edge and not beyond it.
    return rect.adjusted(0.5, 0.5, -0.5, -0.5);
}

void drawPushButtonPanel(const QStyleOption& option, QPainter& painter) {
    const bool dark = Theme::isDarkPalette(option.palette);
    // The cast gives null when the option is not a button's; the panel is then drawn as an
    // ordinary button, neither flat nor default.
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(&option);
    const bool pressed = option.state & (QStyle::State_Sunken | QStyle::State_On);
    const bool flat = button != nullptr && (button->features & QStyleOptionButton::Flat);
    const bool isDefault =
        button != nullptr && (button->features & QStyleOptionButton::DefaultButton);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A flat button shows no panel until it is held down or switched on.
    if (!flat || pressed) {
        QColor fill = option.palette.color(QPalette::Button);
        // The pressed fill moves away from the resting one in the direction that shows: in the
        // dark palette the strongest channel, 72, rises by 30 percent to about 94; in the light
        // one 248 is divided by 1.12 to about 221.
        if (pressed)
            fill = dark ? fill.lighter(130) : fill.darker(112);
        painter.setBrush(fill);
        painter.setPen(QPen(isDefault ? Theme::accent(dark) : Theme::controlBorder(dark), 1));
        // The line's middle runs half a point inside the edge, so its radius is half a point
        // smaller and the outer edge keeps the full radius.
        painter.drawRoundedRect(lineRect(option.rect), kButtonRadius - 0.5, kButtonRadius - 0.5);
    }
    painter.restore();
    // The ring is painted after the restore, so the panel's pen, brush and render hint do not
    // carry over into it.
    if (FocusRing::isShown(option))
        FocusRing::paint(painter, option.rect, kButtonRadius, dark);
}

void drawLineEditFrame(const QStyleOption& option, QPainter& painter) {
    const bool dark = Theme::isDarkPalette(option.palette);
    const bool focused = option.state & QStyle::State_HasFocus;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // A text field shows focus by the colour of its edge alone; no separate ring is drawn for it.
    painter.setPen(QPen(focused ? Theme::accent(dark) : Theme::controlBorder(dark), 1));
    painter.drawRoundedRect(lineRect(option.rect), kFieldRadius - 0.5, kFieldRadius - 0.5);
    painter.restore();
}

void drawLineEditPanel(const QStyleOption& option, QPainter& painter, const QStyle& style,
                       const QWidget* widget) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(option.palette.brush(QPalette::Base));
    painter.drawRoundedRect(QRectF(option.rect), kFieldRadius, kFieldRadius);
    painter.restore();
    const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(&option);
    // A frame option with line width 0 belongs to a field without a frame and gets the fill only.
    // Going through the style's drawPrimitive, instead of calling drawLineEditFrame directly,
    // keeps one route for the edge.
    if (frame == nullptr || frame->lineWidth > 0)
        style.drawPrimitive(QStyle::PE_FrameLineEdit, &option, &painter, widget);
}

void drawCheckBox(const QStyleOption& option, QPainter& painter) {
    const bool dark = Theme::isDarkPalette(option.palette);
    const QRectF square = ThemeStyle::checkBoxSquare(option.rect);
    const bool checked = option.state & QStyle::State_On;
    const bool partly = option.state & QStyle::State_NoChange;
    const bool pressed = option.state & QStyle::State_Sunken;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The opacity covers fill, edge and mark together and ends with the restore below, before the
    // focus ring is drawn.
    if (!(option.state & QStyle::State_Enabled))
        painter.setOpacity(0.5);
    if (checked || partly) {
        QColor fill = Theme::accent(dark);
        if (pressed)
            fill = fill.darker(115);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        // Without a pen the fill covers the full 14 points, the same outer size as the unchecked
        // box, whose line is drawn inside the square. The box therefore does not change size when
        // it is toggled.
        painter.drawRoundedRect(square, kCheckBoxRadius, kCheckBoxRadius);
        QPen mark(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(mark);
        painter.setBrush(Qt::NoBrush);
        const qreal x = square.left();
        const qreal y = square.top();
        if (checked) {
            // The tick's points are fixed for a 14-point square: it spans 3.5 to 10.6 across and
            // 4.3 to 9.9 down, close to the middle at 7. They do not scale with kCheckBoxSide, and
            // neither does the dash below.
            QPainterPath tick;
            tick.moveTo(x + 3.5, y + 7.4);
            tick.lineTo(x + 6, y + 9.9);
            tick.lineTo(x + 10.6, y + 4.3);
            painter.drawPath(tick);
        } else {
            painter.drawLine(QPointF(x + 4, y + 7), QPointF(x + 10, y + 7));
        }
    } else {
        QColor fill = option.palette.color(QPalette::Base);
        if (pressed)
            fill = dark ? fill.lighter(140) : fill.darker(108);
        painter.setBrush(fill);
        painter.setPen(QPen(Theme::controlBorder(dark), 1));
        painter.drawRoundedRect(lineRect(square), kCheckBoxRadius - 0.5, kCheckBoxRadius - 0.5);
    }
    painter.restore();
    if (FocusRing::isShown(option)) {
        // The radius grows by the same amount as the rectangle, so the ring's corners stay
        // concentric with the box's.
        const qreal room = FocusRing::width + 0.5;
        FocusRing::paint(painter, square.adjusted(-room, -room, room, room), kCheckBoxRadius + room,
                         dark);
    }
}

} // namespace

// QProxyStyle takes ownership of the Fusion style it is given.
ThemeStyle::ThemeStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

ThemeStyle* ThemeStyle::shared() {
    // Setting a style on a widget does not pass ownership, so the application object is made the
    // owner. When it deletes the style, the QPointer turns null by itself, and a later call makes
    // a new instance instead of returning a dangling pointer.
    static QPointer<ThemeStyle> style;
    if (!style) {
        style = new ThemeStyle();
        style->setParent(qApp);
    }
    return style;
}

void ThemeStyle::apply(QWidget* control) {
    control->setStyle(shared());
}

QRectF ThemeStyle::checkBoxSquare(const QRect& indicator) {
    const QPointF centre = QRectF(indicator).center();
    // On whole points, so that its edge lands on pixel boundaries.
    const QPointF corner(std::round(centre.x() - kCheckBoxSide / 2),
                         std::round(centre.y() - kCheckBoxSide / 2));
    // An 18-point indicator at the origin has its centre at 9, so the square starts at 9 - 7 = 2
    // and leaves 2 points free on each side. With a 19-point one the corner falls on 2.5 and is
    // rounded to 3.
    return {corner, QSizeF(kCheckBoxSide, kCheckBoxSide)};
}

void ThemeStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                               QPainter* painter, const QWidget* widget) const {
    // The helpers dereference both pointers, so a call lacking either goes to the base style.
    if (option == nullptr || painter == nullptr) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    switch (element) {
    case PE_PanelButtonCommand:
        drawPushButtonPanel(*option, *painter);
        return;
    case PE_PanelLineEdit:
        drawLineEditPanel(*option, *painter, *this, widget);
        return;
    case PE_FrameLineEdit:
        drawLineEditFrame(*option, *painter);
        return;
    case PE_IndicatorCheckBox:
        drawCheckBox(*option, *painter);
        return;
    case PE_FrameFocusRect:
        // Buttons and checkboxes show focus on their own panel.
        if (qobject_cast<const QAbstractButton*>(widget) != nullptr)
            return;
        break;
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

int ThemeStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                            const QWidget* widget) const {
    switch (metric) {
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
        return kIndicatorSide;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

QSize ThemeStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                   const QWidget* widget) const {
    // Fusion measures first and only the width of a push button is then enlarged, by 5 points on
    // each side: 80 becomes 90.
    QSize made = QProxyStyle::sizeFromContents(type, option, size, widget);
    if (type == CT_PushButton)
        made.rwidth() += 2 * kButtonTitleRoom;
    return made;
}
