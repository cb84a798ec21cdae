#pragma once

#include "pull_request_model/PullRequest.h"

#include <QDateTime>
#include <QString>

#include <optional>

/// Builds PullRequest records for tests with readable defaults: an open, non-draft,
/// mergeable pull request of "acme/app" with no reviews and no checks, updated and created
/// at a fixed instant, head "feature-<number>" onto "main".
///
///     PullRequestBuilder("acme/app", 7).draft().checks(3, 5, 1).build()
class PullRequestBuilder {
public:
    PullRequestBuilder(QString repository, qint64 number);

    /// The instant every builder starts from (2025-03-01 10:00 UTC).
    static QDateTime baseTime();

    PullRequestBuilder& title(QString title);
    PullRequestBuilder& updatedAt(QDateTime time);
    PullRequestBuilder& createdAt(std::optional<QDateTime> time);
    PullRequestBuilder& state(PullRequestState state);
    PullRequestBuilder& draft(bool isDraft = true);
    PullRequestBuilder& mergeability(PullRequestMergeability mergeability);
    PullRequestBuilder& reviewState(ReviewState state);
    PullRequestBuilder& reviewActivity(ReviewActivity activity);
    PullRequestBuilder& checks(qint64 completed, qint64 total, qint64 failed);
    PullRequestBuilder& head(QString branch);
    PullRequestBuilder& base(QString branch);

    PullRequest build() const;
    operator PullRequest() const { return build(); }

private:
    QString m_repository;
    qint64 m_number;
    QString m_title;
    QDateTime m_updatedAt;
    std::optional<QDateTime> m_createdAt;
    PullRequestState m_state = PullRequestState::open;
    bool m_isDraft = false;
    PullRequestMergeability m_mergeability = PullRequestMergeability::mergeable;
    ReviewState m_reviewState = ReviewState::none;
    std::optional<ReviewActivity> m_reviewActivity;
    ProgressCount m_checks;
    QString m_head;
    QString m_base = QStringLiteral("main");
};
