/*
 * Draws a card frame in two layers: the widget paints the shadow and the surface, and a child
 * widget stacked over the content paints the border. The layout margins, the surface and the
 * border's geometry all derive from the same outer margin. Resizing and adding children both bring
 * the border back to the top.
 */
#include "brindlecot/ui/CardSurface.h"

#include "brindlecot/ui/Theme.h"

#include <QChildEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

constexpr qreal kShadowBlur = 20;
constexpr qreal kShadowOffsetY = 8;
constexpr qreal kShadowOpacity = 0.33;

/// The border: over the content, never in the way of a click.
class CardBorder : public QWidget {
public:
    CardBorder(CardSurface* card)
        : QWidget(card)
        , m_card(card) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor color = Theme::separator(m_card->isDark());
        // Scales the theme colour's own alpha instead of replacing it: 0.8 would become 0.4.
        color.setAlphaF(color.alphaF() * 0.5f);
        QPen pen(color, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        painter.setPen(pen);
        // Stroked inside the edge, so the card keeps its outer size.
        const QRectF inner = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // The pen is centred on its path, so a 1-wide stroke needs an inset of 0.5. The radius
        // shrinks by the same amount, 12 to 11.5, which keeps the stroke's outer edge on the
        // card's curve.
        painter.drawRoundedRect(inner, CardSurface::cornerRadius - 0.5,
                                CardSurface::cornerRadius - 0.5);
    }

private:
    CardSurface* m_card;
};

} // namespace

CardSurface::CardSurface(int outerMargin, QWidget* parent)
    : QWidget(parent)
    , m_margin(outerMargin) {
    m_layout = new QVBoxLayout(this);
    m_border = new CardBorder(this);
    setAttribute(Qt::WA_TranslucentBackground);
    m_layout->setContentsMargins(outerMargin, outerMargin, outerMargin, outerMargin);
    m_layout->setSpacing(0);
}

QRectF CardSurface::cardRect() const {
    return QRectF(rect()).adjusted(m_margin, m_margin, -m_margin, -m_margin);
}

void CardSurface::setDark(bool dark) {
    if (m_dark == dark)
        return;
    m_dark = dark;
    update();
    // The border reads isDark() when it paints, so it needs a repaint of its own after m_dark has
    // changed.
    m_border->update();
}

void CardSurface::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_border->setGeometry(cardRect().toRect());
    m_border->raise();
}

void CardSurface::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect();

    // A soft shadow: concentric rounded shapes whose alphas add up to the shadow's opacity
    // under the card and fade out over the blur radius.
    painter.setPen(Qt::NoPen);
    const int steps = 10;
    const QRectF shadow = card.translated(0, kShadowOffsetY);
    for (int i = steps; i >= 1; --i) {
        // Spread falls from 10 (20 * 10 / 10 / 2) to 1 as i goes down, and each layer has an alpha
        // of 0.033. A point 5.5 beyond a straight shadow edge is thus covered by the five largest
        // shapes only.
        const qreal spread = kShadowBlur * i / steps / 2;
        QColor color(0, 0, 0);
        color.setAlphaF(kShadowOpacity / steps);
        painter.setBrush(color);
        painter.drawRoundedRect(shadow.adjusted(-spread, -spread, spread, spread),
                                cornerRadius + spread, cornerRadius + spread);
    }

    painter.setBrush(Theme::cardSurface(m_dark));
    painter.drawRoundedRect(card, cornerRadius, cornerRadius);
}

void CardSurface::childEvent(QChildEvent* event) {
    QWidget::childEvent(event);
    // The layout and the border are themselves added while m_border is still null, hence the
    // check. A new child is stacked above its siblings and is announced from its own constructor,
    // so the raise waits for a later turn of the event loop.
    if (event->type() == QEvent::ChildAdded && m_border != nullptr)
        QMetaObject::invokeMethod(m_border, &QWidget::raise, Qt::QueuedConnection);
}
