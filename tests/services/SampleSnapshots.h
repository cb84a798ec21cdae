/*
 * Builds pull request records and whole snapshots from plain numbers, so the same arguments give
 * the same records on each run. A snapshot takes its pull requests from the single-record builder
 * and adds a fixed set of repositories to them. The generation reaches only the account and the
 * refresh time, so snapshots of equal count differ in nothing else.
 */
#pragma once

// Small builders of realistic records for the services' tests and the cache writer helper.

#include "brindlecot/services/CachedPullRequestSnapshot.h"
#include "pull_request_model/PullRequest.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <QUrl>

inline QDateTime sampleTime(qint64 secondsSinceEpoch) {
    return QDateTime::fromSecsSinceEpoch(secondsSinceEpoch, QTimeZone::utc());
}

inline PullRequest samplePullRequest(qint64 number,
                                     const QString& repository = QStringLiteral("octo/widgets"),
                                     const QString& title = QString(), QDateTime updatedAt = {}) {
    // The default time is invalid and becomes one minute per number after a fixed start: number 2
    // gives 1'760'000'120.
    if (!updatedAt.isValid())
        updatedAt = sampleTime(1'760'000'000 + number * 60);
    const QString text =
        title.isEmpty() ? QStringLiteral("Improve the widget factory, part %1").arg(number) : title;
    // Remainders of the number vary the optional fields and flags. Number 15 leaves the second
    // time empty (15 % 3 is 0) and sets the first flag (15 % 5 is 0) but not the second (15 % 7 is
    // 1).
    return PullRequest(
        PullRequestID{QStringLiteral("github"), QStringLiteral("github.com"), repository, number},
        text, QUrl(QStringLiteral("https://github.com/%1/pull/%2").arg(repository).arg(number)),
        QStringLiteral("author%1").arg(number % 17), updatedAt,
        number % 3 == 0 ? std::optional<QDateTime>()
                        : std::optional(sampleTime(1'750'000'000 + number)),
        PullRequestState::open, number % 5 == 0, number % 7 == 0, std::nullopt,
        BranchReference{repository, QStringLiteral("feature/topic-%1").arg(number)},
        BranchReference{repository, QStringLiteral("main")}, ReviewState::pending,
        ProgressCount{number % 2, 2, 0}, ProgressCount{3, 4, number % 2}, std::nullopt,
        number % 4 == 0 ? std::optional<qint64>(2) : std::nullopt);
}

/// A snapshot of `count` pull requests whose account names `generation`, so that a test can
/// tell which of several saved snapshots a file holds.
inline CachedPullRequestSnapshot sampleSnapshot(int count, int generation = 0) {
    CachedPullRequestSnapshot snapshot;
    // Numbers start at 1, and a count of zero or less adds none. The remainder keeps each
    // repository among the forty listed below: 41 belongs to octo/repo-1.
    for (int i = 1; i <= count; ++i)
        snapshot.pullRequests.append(
            samplePullRequest(i, QStringLiteral("octo/repo-%1").arg(i % 40)));
    for (int i = 0; i < 40; ++i)
        snapshot.repositories.append(
            RepositorySummary{QStringLiteral("octo/repo-%1").arg(i), QStringLiteral("public"),
                              QStringLiteral("C++"), QStringLiteral("main"), i % 9 == 0});
    snapshot.account = QStringLiteral("generation-%1").arg(generation);
    snapshot.refreshedAt = sampleTime(1'765'000'000 + generation);
    snapshot.reviewerScope = ReviewerScope::myself;
    snapshot.repositoryScope =
        QSet<QString>{QStringLiteral("octo/repo-1"), QStringLiteral("octo/repo-2")};
    snapshot.states = QSet<PullRequestState>{PullRequestState::open};
    return snapshot;
}
