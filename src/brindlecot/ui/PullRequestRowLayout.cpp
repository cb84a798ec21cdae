#include "brindlecot/ui/PullRequestRowLayout.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kIconSize = 16;
constexpr qreal kBadgeSpacing = 10;
constexpr qreal kBadgeInnerSpacing = 3;
constexpr qreal kChecksTextWidth = 32;
constexpr qreal kChecksBadgeWidth = 48;
constexpr qreal kMinimumSpacer = 4;
// How far shaping may move a line of printable ASCII from the sum of its advances, either way.
constexpr qreal kMostWidening = 0.02;
constexpr qreal kMostTightening = 0.10;

qreal textLeft(const PullRequestRowPresentation& row, qreal entryLeft) {
    qreal x = entryLeft + PullRequestRowLayout::horizontalPadding;
    if (row.arrowColumnWidth() > 0)
        x += row.arrowColumnWidth() + PullRequestRowLayout::spacing;
    return x + kIconSize + PullRequestRowLayout::spacing;
}

qreal lineHeight(const QFontMetricsF& metrics) {
    return std::ceil(metrics.height());
}

qreal detailHeight(const RowFonts& fonts) {
    return std::max(lineHeight(fonts.detailMetrics), PullRequestRowLayout::badgeIconSize);
}

qreal titleHeight(const RowFonts& fonts, int lines) {
    return lineHeight(fonts.titleMetrics) * lines;
}

} // namespace

int PullRequestRowLayout::titleLineCount(const QString& title, const RowFonts& fonts, qreal width) {
    // One line when the whole title fits; else it wraps, and two lines are the most shown.
    // Shaping a title costs a hundred times more than adding up its characters' advances, and
    // every entry is measured. Kerning and ligatures move a line of Latin text by a few percent
    // (in Geist they only tighten it), so the sum decides alone when it is clearly on one side
    // of the width; only titles close to the width are shaped.
    if (const std::optional<qreal> sum = fonts.titleAdvanceSum(title)) {
        if (*sum * (1 + kMostWidening) <= width)
            return 1;
        if (*sum * (1 - kMostTightening) > width)
            return 2;
    }
    return fonts.titleMetrics.horizontalAdvance(title) <= width ? 1 : 2;
}

qreal PullRequestRowLayout::height(const PullRequestRowPresentation& row, const RowFonts& fonts,
                                   qreal width) {
    const qreal textWidth = std::max<qreal>(1, width - horizontalPadding - textLeft(row, 0));
    const int lines = titleLineCount(row.row().pullRequest().title(), fonts, textWidth);
    qreal height = verticalPadding + titleHeight(fonts, lines) + lineSpacing + detailHeight(fonts);
    if (row.row().warning())
        height += lineSpacing + lineHeight(fonts.warningMetrics);
    return std::ceil(std::max<qreal>(height + verticalPadding, verticalPadding * 2 + kIconSize));
}

qreal PullRequestRowLayout::checksTextWidth(const RowFonts& fonts, const QString& label) {
    return std::max(kChecksTextWidth, std::ceil(fonts.badgeTextWidth(label)));
}

PullRequestRowLayout PullRequestRowLayout::compute(const PullRequestRowPresentation& row,
                                                   const RowFonts& fonts, const QRectF& entry,
                                                   const QString& widestChecksLabel) {
    PullRequestRowLayout layout;
    layout.entry = entry;
    const qreal top = entry.top() + verticalPadding;
    qreal x = entry.left() + horizontalPadding;
    const qreal right = entry.right() - horizontalPadding;

    if (const int arrowWidth = row.arrowColumnWidth(); arrowWidth > 0) {
        // The symbol sits at the column's trailing edge, as tall as a caption-2 line.
        const qreal side =
            std::min<qreal>(arrowWidth, std::ceil(fonts.warningMetrics.height() * 0.85));
        layout.arrow = QRectF(x + arrowWidth - side, top + 1, side, side);
        x += arrowWidth + spacing;
    }
    layout.icon = QRectF(x, top, kIconSize, kIconSize);
    x += kIconSize + spacing;

    const qreal textWidth = std::max<qreal>(1, right - x);
    layout.titleLines = titleLineCount(row.row().pullRequest().title(), fonts, textWidth);
    layout.title = QRectF(x, top, textWidth, titleHeight(fonts, layout.titleLines));

    const qreal detailTop = layout.title.bottom() + lineSpacing;
    const qreal detailH = detailHeight(fonts);
    layout.detail = QRectF(x, detailTop, textWidth, detailH);

    // Badges from the trailing edge: checks (48, or as wide as the list's widest label),
    // 10, reviews (natural), 10, conflict (13).
    const qreal badgeTop = detailTop + (detailH - badgeIconSize) / 2;
    const qreal checksTextWidth =
        std::max(PullRequestRowLayout::checksTextWidth(fonts, widestChecksLabel),
                 PullRequestRowLayout::checksTextWidth(fonts, row.checksText()));
    const qreal checksWidth = kChecksBadgeWidth - kChecksTextWidth + checksTextWidth;
    const qreal checksLeft = right - checksWidth;
    layout.checks = QRectF(checksLeft, detailTop, checksWidth, detailH);
    layout.checksIcon = QRectF(checksLeft, badgeTop, badgeIconSize, badgeIconSize);
    layout.checksText =
        QRectF(layout.checksIcon.right() + kBadgeInnerSpacing, detailTop, checksTextWidth, detailH);

    const qreal reviewsTextWidth = fonts.badgeTextWidth(row.reviewsText());
    const qreal reviewsWidth = badgeIconSize + kBadgeInnerSpacing + reviewsTextWidth;
    const qreal reviewsLeft = checksLeft - kBadgeSpacing - reviewsWidth;
    layout.reviews = QRectF(reviewsLeft, detailTop, reviewsWidth, detailH);
    layout.reviewsIcon = QRectF(reviewsLeft, badgeTop, badgeIconSize, badgeIconSize);
    layout.reviewsText = QRectF(layout.reviewsIcon.right() + kBadgeInnerSpacing, detailTop,
                                reviewsTextWidth, detailH);

    const qreal conflictLeft = reviewsLeft - kBadgeSpacing - badgeIconSize;
    layout.conflict = QRectF(conflictLeft, badgeTop, badgeIconSize, badgeIconSize);

    // Repository and author share what is left before the spacer; the repository gives way
    // first, then the author.
    const qreal available =
        std::max<qreal>(0, conflictLeft - spacing - kMinimumSpacer - spacing - x);
    const QString repository = row.repositoryText();
    const QString author = row.row().pullRequest().author();
    const qreal authorNatural = fonts.detailMetrics.horizontalAdvance(author);
    const qreal repositoryNatural = fonts.detailMetrics.horizontalAdvance(repository);
    qreal authorWidth = std::min(authorNatural, std::max<qreal>(0, available - spacing));
    qreal repositoryWidth =
        std::min(repositoryNatural, std::max<qreal>(0, available - spacing - authorWidth));
    if (repositoryWidth < repositoryNatural && authorWidth >= authorNatural) {
        // Give the repository at least a third of the room so it never vanishes entirely.
        const qreal floor = std::min(repositoryNatural, (available - spacing) / 3);
        if (repositoryWidth < floor) {
            repositoryWidth = floor;
            authorWidth = std::max<qreal>(0, available - spacing - repositoryWidth);
        }
    }
    // Eliding shapes the text again: only done to text that does not fit.
    const auto elided = [&fonts](const QString& text, qreal natural, qreal width) {
        return natural <= width ? text
                                : fonts.detailMetrics.elidedText(text, Qt::ElideRight, width);
    };
    layout.repositoryText = elided(repository, repositoryNatural, repositoryWidth + 0.5);
    layout.authorText = elided(author, authorNatural, authorWidth + 0.5);
    layout.repository = QRectF(x, detailTop, repositoryWidth, detailH);
    layout.author = QRectF(layout.repository.right() + spacing, detailTop, authorWidth, detailH);

    if (row.row().warning()) {
        layout.warning = QRectF(x, layout.detail.bottom() + lineSpacing, textWidth,
                                lineHeight(fonts.warningMetrics));
    }
    const qreal height = PullRequestRowLayout::height(row, fonts, entry.width());
    layout.separator = QRectF(entry.left(), entry.top() + height - 1, entry.width(), 1);
    return layout;
}

PullRequestRowLayout::Part PullRequestRowLayout::partAt(const QPointF& point,
                                                        bool showsConflict) const {
    if (icon.contains(point))
        return Part::icon;
    if (repository.contains(point))
        return Part::repository;
    if (showsConflict && conflict.contains(point))
        return Part::conflict;
    if (reviews.contains(point))
        return Part::reviews;
    if (checks.contains(point))
        return Part::checks;
    return Part::none;
}
