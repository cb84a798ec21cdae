#pragma once

#include "pull_request_model/PullRequest.h"

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <optional>

/// The fields a test usually cares about, with plain defaults for the rest; designated
/// initializers keep each case short: makePullRequest({.number = 2, .base = {"o/r", "a"}}).
struct PullRequestFields {
    QString provider = QStringLiteral("github");
    QString host = QStringLiteral("github.com");
    QString repository = QStringLiteral("o/r");
    qint64 number = 1;
    QString title = QStringLiteral("Title");
    QString author = QStringLiteral("octocat");
    /// Absent: the pull request's page on its host.
    std::optional<QUrl> url{};
    QDateTime updatedAt = QDateTime(QDate(2026, 1, 2), QTime(10, 0), Qt::UTC);
    std::optional<QDateTime> createdAt{};
    PullRequestState state = PullRequestState::open;
    bool isDraft = false;
    std::optional<PullRequestMergeability> mergeability = PullRequestMergeability::mergeable;
    BranchReference head{QStringLiteral("o/r"), QStringLiteral("feature")};
    BranchReference base{QStringLiteral("o/r"), QStringLiteral("main")};
    ReviewState reviewState = ReviewState::none;
    ProgressCount reviews{};
    ProgressCount checks{};
    std::optional<ReviewActivity> reviewActivity{};
    std::optional<qint64> requiredApprovingReviewCount{};
};

inline PullRequest makePullRequest(const PullRequestFields& f) {
    const PullRequestID id{f.provider, f.host, f.repository, f.number};
    const QUrl url = f.url.value_or(
        QUrl(QStringLiteral("https://%1/%2/pull/%3").arg(f.host, f.repository).arg(f.number)));
    return PullRequest(id, f.title, url, f.author, f.updatedAt, f.createdAt, f.state, f.isDraft,
                       false, f.mergeability, f.head, f.base, f.reviewState, f.reviews, f.checks,
                       f.reviewActivity, f.requiredApprovingReviewCount);
}

/// A time on a fixed day, so tests can say "later" with minutes.
inline QDateTime at(int hour, int minute, int second = 0) {
    return QDateTime(QDate(2026, 1, 2), QTime(hour, minute, second), Qt::UTC);
}
