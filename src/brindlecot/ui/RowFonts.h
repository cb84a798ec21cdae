#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QString>

#include <array>
#include <optional>

class QPainter;

/// The fonts of a pull-request row and their metrics, made once per delegate (or after the
/// desktop's font changed) rather than for every painted row.
struct RowFonts {
    RowFonts();

    QFont title;   ///< "Geist-Medium" at the headline size
    QFont detail;  ///< "Geist" at the caption size
    QFont warning; ///< "Geist" at the caption-2 size
    QFontMetricsF titleMetrics;
    QFontMetricsF detailMetrics;
    QFontMetricsF warningMetrics;
    /// The widest digit of the detail font: every digit of a badge takes this width.
    qreal digitAdvance = 0;

    /// Width of `text` in the detail font with digits of equal width.
    qreal badgeTextWidth(const QString& text) const;
    /// Draws `text` from `origin` (the baseline's left end) with digits of equal width.
    void drawBadgeText(QPainter* painter, const QPointF& origin, const QString& text) const;
    /// The sum of the title font's advances of `text`'s characters, without shaping (so without
    /// kerning or ligatures), when every character is printable ASCII; nothing otherwise.
    std::optional<qreal> titleAdvanceSum(const QString& text) const;

private:
    /// Advances of the title font's printable ASCII characters, each looked up when first used;
    /// negative until then.
    mutable std::array<qreal, 95> m_titleAsciiAdvances;
};
