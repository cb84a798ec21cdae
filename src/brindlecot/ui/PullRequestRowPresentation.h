#pragma once

#include "pull_request_model/PullRequestRow.h"

#include <QColor>
#include <QString>

/// What one pull-request row shows, derived from the row alone: colours, icon, texts and
/// the accessibility label. `dark` chooses the two-variant colours.
class PullRequestRowPresentation {
public:
    PullRequestRowPresentation(const PullRequestRow& row, bool isVisited, bool dark);

    /// Grey for a draft whatever its state; else green, red or purple for open, closed, merged.
    QColor stateColor() const;
    QColor reviewColor() const;
    QColor checkColor() const;
    QColor titleColor() const;

    /// "Draft pull request", or the state word capitalised followed by " pull request".
    QString stateDescription() const;
    /// "stack" for a stacked row (depth at least 1, or anything stacked on it), else
    /// "git-pull-request".
    QString iconName() const;
    QString iconTooltip() const;
    /// Width of the stacking arrow's column: 11 points per level, at most three levels; 0 at
    /// depth 0 (no column).
    int arrowColumnWidth() const;
    bool showsConflict() const;
    /// "owner/name".
    QString repositoryText() const;
    QString reviewsText() const;
    QString reviewsTooltip() const;
    QString checksText() const;
    static QString checksTooltip();
    /// The row's children read as one element.
    QString accessibilityLabel() const;
    /// The review part of the label, by review state.
    QString reviewAccessibilityText() const;
    static QString accessibilityHint();
    static QString conflictLabel();

    const PullRequestRow& row() const { return m_row; }
    bool isVisited() const { return m_visited; }
    bool isDark() const { return m_dark; }

private:
    const PullRequestRow& m_row;
    bool m_visited;
    bool m_dark;
};
