/*
 * Paints a two-coloured text button by hand, since one button text can have only one colour. The
 * size hint and the painting both measure the same two halves in the widget's font, so they must
 * change together.
 */
#include "brindlecot/ui/Wordmark.h"

#include "brindlecot/ui/TextStyle.h"
#include "brindlecot/ui/Theme.h"

#include <QPainter>

Wordmark::Wordmark(QWidget* parent)
    : QAbstractButton(parent) {
    setFont(TextStyles::font(AppFont::geist, TextStyle::title2));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setText(firstHalf() + secondHalf());
    setAccessibleName(QStringLiteral("Brindlecot"));
}

QSize Wordmark::sizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(firstHalf() + secondHalf()) + 2, metrics.height()};
}

void Wordmark::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFontMetricsF metrics(font());
    // drawText() at a point takes the baseline, not the top: with height 30, font height 20 and
    // ascent 15 it is 5 + 15 = 20.
    const qreal baseline = (height() - metrics.height()) / 2 + metrics.ascent();
    QColor first = palette().color(QPalette::WindowText);
    QColor second = Theme::brandGreen();
    if (isDown()) {
        first.setAlphaF(0.6f);
        second.setAlphaF(0.6f);
    }
    painter.setPen(first);
    painter.drawText(QPointF(0, baseline), firstHalf());
    painter.setPen(second);
    // The second half starts where the first one's advance ends, so the two read as one word.
    painter.drawText(QPointF(metrics.horizontalAdvance(firstHalf()), baseline), secondHalf());
}
