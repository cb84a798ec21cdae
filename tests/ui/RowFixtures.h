/*
 * Builds pull requests and their rows from a spec whose defaults describe an ordinary open,
 * mergeable request, so a test sets only the fields it cares about. makePullRequest() turns a spec
 * into the model type; makeRow() and makeChain() pass the results through StackBuilder, so rows
 * come from the real stacking code.
 */
#pragma once

#include "pull_request_model/PullRequest.h"
#include "pull_request_model/PullRequestRow.h"
#include "pull_request_model/StackBuilder.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

/// Small pull-request records for the interface tests.
struct PullRequestSpec {
    // Repository and number are the only parts of the identity that vary, so specs used together
    // need different numbers or repositories.
    QString repository = QStringLiteral("acme/app");
    qint64 number = 1;
    QString title = QStringLiteral("Fix the thing");
    QString author = QStringLiteral("octocat");
    PullRequestState state = PullRequestState::open;
    bool isDraft = false;
    PullRequestMergeability mergeability = PullRequestMergeability::mergeable;
    // Left empty, the head is derived from the number, so specs with different numbers also get
    // different branches.
    QString head;
    QString base = QStringLiteral("main");
    ReviewState reviewState = ReviewState::none;
    ProgressCount reviews;
    ProgressCount checks;
    std::optional<qint64> required;
    // A fixed UTC time keeps the data independent of the clock and the local time zone.
    QDateTime updatedAt = QDateTime(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC);
};

inline PullRequest makePullRequest(const PullRequestSpec& spec) {
    const PullRequestID id{QStringLiteral("github"), QStringLiteral("github.com"), spec.repository,
                           spec.number};
    // Number 7 with no head given becomes "feature-7".
    const QString head =
        spec.head.isEmpty() ? QStringLiteral("feature-%1").arg(spec.number) : spec.head;
    // Head and base are both placed in the spec's repository, so these records never describe a
    // fork. The one date fills both date arguments.
    return PullRequest(
        id, spec.title,
        QUrl(QStringLiteral("https://github.com/%1/pull/%2").arg(spec.repository).arg(spec.number)),
        spec.author, spec.updatedAt, spec.updatedAt, spec.state, spec.isDraft, false,
        spec.mergeability, BranchReference{spec.repository, head},
        BranchReference{spec.repository, spec.base}, spec.reviewState, spec.reviews, spec.checks,
        std::nullopt, spec.required);
}

/// The one row StackBuilder makes of a single pull request.
inline PullRequestRow makeRow(const PullRequestSpec& spec) {
    return StackBuilder::rows({makePullRequest(spec)}).constFirst();
}

/// A chain of `length` pull requests, each based on the previous one's head; rows in order.
inline QList<PullRequestRow> makeChain(int length,
                                       const QString& repository = QStringLiteral("acme/app")) {
    QList<PullRequest> pullRequests;
    for (int i = 1; i <= length; ++i) {
        PullRequestSpec spec;
        spec.repository = repository;
        spec.number = i;
        spec.head = QStringLiteral("level-%1").arg(i);
        // For a length of 3 the bases are "main", "level-1" and "level-2", with heads "level-1" to
        // "level-3". Each base must match the previous head exactly for the requests to link up.
        spec.base = i == 1 ? QStringLiteral("main") : QStringLiteral("level-%1").arg(i - 1);
        spec.title = QStringLiteral("Level %1").arg(i);
        pullRequests.append(makePullRequest(spec));
    }
    return StackBuilder::rows(pullRequests);
}
