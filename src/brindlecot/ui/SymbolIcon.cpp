/*
 * Holds a symbol name and an optional tint, and leaves the drawing to IconPainter at paint time.
 * The setters store the new value and call update(), so the change shows at the next paint event.
 */
#include "brindlecot/ui/SymbolIcon.h"

#include "brindlecot/ui/IconPainter.h"

#include <QPainter>

SymbolIcon::SymbolIcon(QString symbol, QWidget* parent)
    : QWidget(parent)
    , m_symbol(std::move(symbol)) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void SymbolIcon::setSymbol(const QString& symbol) {
    m_symbol = symbol;
    update();
}

void SymbolIcon::setTint(std::optional<QColor> tint) {
    m_tint = tint;
    update();
}

QSize SymbolIcon::sizeHint() const {
    return {16, 16};
}

void SymbolIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // With no tint, the colour is looked up at each paint, so palette changes are followed.
    IconPainter::paintSystemSymbol(&painter, QRectF(rect()), m_symbol,
                                   m_tint.value_or(palette().color(foregroundRole())));
}
