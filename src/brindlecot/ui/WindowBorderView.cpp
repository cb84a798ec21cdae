/*
 * Keeps a black outline above everything else in a dark window. The host view has no size and
 * paints nothing; it finds its top-level window, adds the overlay there as a child and watches
 * that window through an event filter. Changing the appearance or the host's parent rebuilds the
 * overlay, while resizing and new children only adjust it. Constructing the host adds no outline
 * by itself.
 */
#include "brindlecot/ui/WindowBorderView.h"

#include "brindlecot/ui/WindowShape.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

WindowBorderOverlayView::WindowBorderOverlayView(QWidget* parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
}

void WindowBorderOverlayView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5),
                            WindowShape::cornerRadius, WindowShape::cornerRadius);
}

WindowBorderView::WindowBorderView(bool isDark, QWidget* parent)
    : QWidget(parent)
    , m_isDark(isDark) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(0, 0);
}

void WindowBorderView::setDark(bool isDark) {
    m_isDark = isDark;
    updateWindowBorder();
}

void WindowBorderView::updateWindowBorder() {
    // The old overlay is detached at once, so it is no longer the window's child, but deleted only
    // when control returns to the event loop.
    if (m_borderOverlay) {
        m_borderOverlay->hide();
        m_borderOverlay->deleteLater();
        m_borderOverlay->setParent(nullptr);
        m_borderOverlay = nullptr;
    }
    if (!m_isDark)
        return;
    QWidget* frame = window();
    // A host without a parent is its own window, and there is nothing to outline.
    if (frame == nullptr || frame == this)
        return;
    // The filter moves only when the window changes. It stays installed in light drawing, where
    // eventFilter does nothing because there is no overlay.
    if (m_watchedWindow != frame) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        frame->installEventFilter(this);
        m_watchedWindow = frame;
    }
    auto* overlay = new WindowBorderOverlayView(frame);
    overlay->setGeometry(frame->rect());
    overlay->raise();
    overlay->show();
    m_borderOverlay = overlay;
}

bool WindowBorderView::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::ParentChange)
        updateWindowBorder();
    return handled;
}

bool WindowBorderView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_watchedWindow && m_borderOverlay) {
        if (event->type() == QEvent::Resize)
            m_borderOverlay->setGeometry(m_watchedWindow->rect());
        // A new child is placed on top of its siblings, and this event arrives while it is still
        // being added. The queued raise runs afterwards, and is dropped if the overlay has been
        // deleted by then.
        if (event->type() == QEvent::ChildAdded)
            QMetaObject::invokeMethod(m_borderOverlay, &QWidget::raise, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}
