/*
 * Paints a translucent shade and keeps one card placed above it, again after each resize or layout
 * change of the card. Mouse presses and releases reaching the layer are accepted, and a press
 * outside the card followed by a release within the layer emits dimmerClicked().
 */
#include "brindlecot/ui/OverlayLayer.h"

#include "brindlecot/ui/CardSurface.h"
#include "brindlecot/ui/WindowShape.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

OverlayLayer::OverlayLayer(QWidget* card, Placement placement, QWidget* parent)
    : QWidget(parent)
    , m_card(card)
    , m_placement(placement) {
    setAttribute(Qt::WA_NoSystemBackground);
    m_card->setParent(this);
    m_card->installEventFilter(this);
    placeCard();
}

void OverlayLayer::placeCard() {
    if (m_placement == Placement::fill) {
        m_card->setGeometry(rect());
        return;
    }
    const int height =
        m_card->hasHeightForWidth() ? m_card->heightForWidth(width()) : m_card->sizeHint().height();
    // Caps the card at the layer's height: in a 600-high layer, a 200-high card starts at 200, a
    // 700-high one is cut to 600 and starts at 0.
    const int fitted = qMin(height, this->height());
    m_card->setGeometry(0, (this->height() - fitted) / 2, width(), fitted);
}

void OverlayLayer::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    WindowShape::fill(painter, this, QColor::fromRgbF(0, 0, 0, 0.18f));
}

void OverlayLayer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeCard();
}

// The layer has no layout of its own, so it must watch for the card's changed size needs.
bool OverlayLayer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_card && event->type() == QEvent::LayoutRequest)
        placeCard();
    return QWidget::eventFilter(watched, event);
}

void OverlayLayer::mousePressEvent(QMouseEvent* event) {
    // The card's transparent margin belongs to the dimmer too.
    QRectF inside = m_card->geometry();
    if (auto* surface = qobject_cast<CardSurface*>(m_card))
        inside = surface->cardRect().translated(m_card->pos());
    m_pressedOutside = !inside.contains(event->position());
    event->accept();
}

void OverlayLayer::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (m_pressedOutside && rect().contains(event->position().toPoint()))
        Q_EMIT dimmerClicked();
    m_pressedOutside = false;
}
