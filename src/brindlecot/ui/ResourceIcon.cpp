/*
 * Paints one named icon across the widget's whole rectangle through IconPainter. The setters only
 * store a value and schedule a repaint, so several changes in a row can share one paint.
 */
#include "brindlecot/ui/ResourceIcon.h"

#include "brindlecot/ui/IconPainter.h"

#include <QPainter>

ResourceIcon::ResourceIcon(QString name, bool isTemplate, QWidget* parent)
    : QWidget(parent)
    , m_name(std::move(name))
    , m_template(isTemplate) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void ResourceIcon::setName(const QString& name) {
    if (m_name == name)
        return;
    m_name = name;
    update();
}

void ResourceIcon::setTint(std::optional<QColor> tint) {
    m_tint = tint;
    update();
}

QSize ResourceIcon::sizeHint() const {
    return {16, 16};
}

void ResourceIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Read from the palette at each paint, so an untinted icon follows palette changes.
    const QColor color = m_tint.value_or(palette().color(foregroundRole()));
    IconPainter::paintResourceIcon(&painter, QRectF(rect()), m_name, m_template, color);
}
