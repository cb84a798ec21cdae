/*
 * Turns one pull-request row into the colours, icon name and strings of its list entry. Results
 * are not cached: the getters read the referenced row when called, so a change to that row shows
 * at the next call. Larger texts are built from smaller ones, so rewording stateDescription also
 * changes the icon's tooltip and the accessibility label.
 */
#include "brindlecot/ui/PullRequestRowPresentation.h"

#include "brindlecot/ui/Theme.h"

#include <algorithm>

// Keeps a reference to `row`, not a copy, so the row must outlive this object; a temporary must
// not be passed.
PullRequestRowPresentation::PullRequestRowPresentation(const PullRequestRow& row, bool isVisited,
                                                       bool dark)
    : m_row(row)
    , m_visited(isVisited)
    , m_dark(dark) {}

QColor PullRequestRowPresentation::stateColor() const {
    const PullRequest& pullRequest = m_row.pullRequest();
    if (pullRequest.isDraft())
        return Theme::grey();
    switch (pullRequest.state()) {
    case PullRequestState::open:
        return Theme::green();
    case PullRequestState::closed:
        return Theme::red();
    case PullRequestState::merged:
        return Theme::purple();
    }
    // Reached only by a value outside the enumerators. With no default label in the switch, a
    // compiler can warn when a new state has no case.
    return Theme::green();
}

QColor PullRequestRowPresentation::reviewColor() const {
    switch (m_row.pullRequest().reviewState()) {
    case ReviewState::none:
    case ReviewState::pending:
        return Theme::secondaryLabel(m_dark);
    case ReviewState::approved:
        return Theme::green();
    case ReviewState::commented:
        return Theme::amber(m_dark);
    case ReviewState::changesRequested:
        return Theme::red();
    }
    return Theme::secondaryLabel(m_dark);
}

QColor PullRequestRowPresentation::checkColor() const {
    const ProgressCount& checks = m_row.pullRequest().checks();
    // Tested first because with no checks at all 0 completed equals 0 total, which would otherwise
    // show green.
    if (checks.total == 0)
        return Theme::secondaryLabel(m_dark);
    // One failure wins over progress: 5 of 5 completed with 1 failed is red, and so is 2 of 5
    // completed with 1 failed. With none failed, 4 of 5 is amber and 5 of 5 green.
    if (checks.failed >= 1)
        return Theme::red();
    if (checks.completed == checks.total)
        return Theme::green();
    return Theme::amber(m_dark);
}

QColor PullRequestRowPresentation::titleColor() const {
    return m_visited ? Theme::secondaryLabel(m_dark) : Theme::primaryLabel(m_dark);
}

QString PullRequestRowPresentation::stateDescription() const {
    const PullRequest& pullRequest = m_row.pullRequest();
    if (pullRequest.isDraft())
        return QStringLiteral("Draft pull request");
    QString word = rawValue(pullRequest.state());
    // Indexing the first character of an empty string is out of range, hence the test.
    if (!word.isEmpty())
        word[0] = word[0].toUpper();
    return word + QStringLiteral(" pull request");
}

QString PullRequestRowPresentation::iconName() const {
    const bool stacked = m_row.depth() >= 1 || m_row.hasChildren();
    return stacked ? QStringLiteral("stack") : QStringLiteral("git-pull-request");
}

QString PullRequestRowPresentation::iconTooltip() const {
    // Asks iconName instead of testing depth again, so icon and tooltip cannot disagree. A stacked
    // draft reads "Stacked draft pull request".
    if (iconName() == QLatin1String("stack"))
        return QStringLiteral("Stacked ") + stateDescription().toLower();
    return stateDescription();
}

int PullRequestRowPresentation::arrowColumnWidth() const {
    if (m_row.depth() < 1)
        return 0;
    // The depth is capped as a 64-bit value before it is narrowed to int, so a huge depth cannot
    // overflow. Depth 2 gives 22, depth 7 gives 33.
    return int(std::min<qint64>(m_row.depth(), 3)) * 11;
}

bool PullRequestRowPresentation::showsConflict() const {
    return m_row.pullRequest().mergeability() == PullRequestMergeability::conflicting;
}

QString PullRequestRowPresentation::repositoryText() const {
    return m_row.pullRequest().id().repository;
}

QString PullRequestRowPresentation::reviewsText() const {
    return m_row.pullRequest().reviewCountLabel();
}

QString PullRequestRowPresentation::reviewsTooltip() const {
    return m_row.pullRequest().reviewCountTooltip();
}

QString PullRequestRowPresentation::checksText() const {
    return m_row.pullRequest().checks().label();
}

QString PullRequestRowPresentation::checksTooltip() {
    return QStringLiteral("Checks passed / total checks");
}

QString PullRequestRowPresentation::reviewAccessibilityText() const {
    switch (m_row.pullRequest().reviewState()) {
    case ReviewState::none:
        return QStringLiteral("No reviewers");
    case ReviewState::pending:
        return QStringLiteral("Reviews pending");
    case ReviewState::approved:
        return QStringLiteral("All reviews approved");
    case ReviewState::commented:
        return QStringLiteral("Reviews commented");
    case ReviewState::changesRequested:
        return QStringLiteral("Changes requested");
    }
    return QString();
}

QString PullRequestRowPresentation::accessibilityLabel() const {
    QString label = m_row.pullRequest().title() + QStringLiteral(", ") + stateDescription() +
                    QStringLiteral(", ");
    // The conflict part brings its own trailing comma, so leaving it out leaves no gap. A
    // conflicting draft titled "Fix login" with pending reviews begins "Fix login, Draft pull
    // request, merge conflict, Reviews pending, ".
    if (showsConflict())
        label += QStringLiteral("merge conflict, ");
    label +=
        reviewAccessibilityText() + QStringLiteral(", ") + checksText() + QStringLiteral(" checks");
    return label;
}

QString PullRequestRowPresentation::accessibilityHint() {
    return QStringLiteral("Opens this pull request in your browser");
}

QString PullRequestRowPresentation::conflictLabel() {
    return QStringLiteral("Merge conflict");
}
