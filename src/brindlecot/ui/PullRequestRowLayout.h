#pragma once

#include "brindlecot/ui/PullRequestRowPresentation.h"
#include "brindlecot/ui/RowFonts.h"

#include <QRectF>
#include <QString>

/// Where each part of one list entry goes. The entry is the whole width of the list; the row
/// sits inside it with 10 points at each side and 9 at top and bottom. The parts follow the
/// row's stacks: [arrow] icon (title / detail line / [warning]), spacing 7, 5 between lines.
struct PullRequestRowLayout {
    enum class Part { none, icon, repository, conflict, reviews, checks };

    QRectF entry;
    QRectF arrow; ///< empty at depth 0
    QRectF icon;  ///< 16 by 16
    QRectF title;
    int titleLines = 1;
    QRectF detail; ///< the whole detail line
    QRectF repository;
    QString repositoryText; ///< elided when the line is too narrow
    QRectF author;
    QString authorText;
    QRectF conflict; ///< always 13 by 13, drawn only for a conflict
    QRectF reviews;  ///< icon, 3, count
    QRectF reviewsIcon;
    QRectF reviewsText;
    QRectF checks; ///< 48 wide, wider for a longer label
    QRectF checksIcon;
    QRectF checksText; ///< 32 wide, or as wide as the widest label
    QRectF warning;    ///< empty without a warning
    QRectF separator;  ///< 1 high over the entry's bottom edge

    static constexpr qreal horizontalPadding = 10;
    static constexpr qreal verticalPadding = 9;
    static constexpr qreal spacing = 7;
    static constexpr qreal lineSpacing = 5;
    static constexpr qreal badgeIconSize = 13;

    /// `widestChecksLabel` is the longest checks label of the list: every row's checks badge
    /// takes the width of that label (and never less than its own) when it passes 32 points,
    /// so that a count is never cut and the badges still line up from row to row.
    static PullRequestRowLayout compute(const PullRequestRowPresentation& row,
                                        const RowFonts& fonts, const QRectF& entry,
                                        const QString& widestChecksLabel = QString());
    /// The width of the checks label's frame for a list whose widest label is `label`.
    static qreal checksTextWidth(const RowFonts& fonts, const QString& label);
    /// The entry's height at `width`, without laying out the detail line.
    static qreal height(const PullRequestRowPresentation& row, const RowFonts& fonts, qreal width);
    /// Number of title lines (1 or 2) at a text width of `width`.
    static int titleLineCount(const QString& title, const RowFonts& fonts, qreal width);

    /// The part under `point`; conflict only counts when it is shown.
    Part partAt(const QPointF& point, bool showsConflict) const;
};
