/*
 * Measures and draws row text with metrics built once in the constructor. badgeTextWidth() and
 * drawBadgeText() advance by the same cell widths, so a change to one must be made in the other as
 * well. titleAdvanceSum() fills its cache from a const method without a lock.
 */
#include "brindlecot/ui/RowFonts.h"

#include "brindlecot/ui/TextStyle.h"

#include <QPainter>

#include <algorithm>

// Members are initialised in declaration order, so the fonts must stay declared before the metrics
// made from them.
RowFonts::RowFonts()
    : title(TextStyles::font(AppFont::geistMedium, TextStyle::headline))
    , detail(TextStyles::font(AppFont::geist, TextStyle::caption))
    , warning(TextStyles::font(AppFont::geist, TextStyle::caption2))
    , titleMetrics(title)
    , detailMetrics(detail)
    , warningMetrics(warning) {
    m_titleAsciiAdvances.fill(-1);
    for (char digit = '0'; digit <= '9'; ++digit)
        digitAdvance = std::max(digitAdvance, detailMetrics.horizontalAdvance(QLatin1Char(digit)));
}

qreal RowFonts::badgeTextWidth(const QString& text) const {
    qreal width = 0;
    for (const QChar c : text)
        width += c.isDigit() ? digitAdvance : detailMetrics.horizontalAdvance(c);
    return width;
}

void RowFonts::drawBadgeText(QPainter* painter, const QPointF& origin, const QString& text) const {
    qreal x = origin.x();
    for (const QChar c : text) {
        const qreal natural = detailMetrics.horizontalAdvance(c);
        // With a digitAdvance of 8, a "1" that is 5 wide is drawn 1.5 further right.
        const qreal cell = c.isDigit() ? digitAdvance : natural;
        // Digits sit centred in equal cells, so that 1/3 and 8/8 line up across rows.
        painter->drawText(QPointF(x + (cell - natural) / 2, origin.y()), QString(c));
        x += cell;
    }
}

std::optional<qreal> RowFonts::titleAdvanceSum(const QString& text) const {
    qreal sum = 0;
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (code < u' ' || code > u'~')
            return std::nullopt;
        // The range check keeps the index within the 95 entries: space gives 0, '~' gives 94.
        qreal& advance = m_titleAsciiAdvances[code - u' '];
        if (advance < 0)
            advance = titleMetrics.horizontalAdvance(c);
        sum += advance;
    }
    return sum;
}
