/*
 * Collects the fields of a pull request through chained setters and turns them into a PullRequest
 * in build(). The constructor derives the title and head branch from the number, and the setters
 * overwrite single fields without checking them against each other. build() is const and leaves
 * the fields alone, so one builder can produce several records.
 */
#include "support/model/PullRequestBuilder.h"

// For ("acme/app", 7) the title becomes "Pull request 7" and the head branch "feature-7".
PullRequestBuilder::PullRequestBuilder(QString repository, qint64 number)
    : m_repository(std::move(repository))
    , m_number(number)
    , m_title(QStringLiteral("Pull request %1").arg(number))
    , m_updatedAt(baseTime())
    , m_createdAt(baseTime())
    , m_head(QStringLiteral("feature-%1").arg(number)) {}

// Fixed, so that comparisons and sorting give the same result on each run. It lies two hours
// before the default start of ManualMenuModelClock, 12:00 on the same day.
QDateTime PullRequestBuilder::baseTime() {
    return QDateTime(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC);
}

// Like the other setters, this changes the builder itself and returns a reference to it. A builder
// that is kept and reused therefore carries earlier changes into later records.
PullRequestBuilder& PullRequestBuilder::title(QString title) {
    m_title = std::move(title);
    return *this;
}

PullRequestBuilder& PullRequestBuilder::updatedAt(QDateTime time) {
    m_updatedAt = std::move(time);
    return *this;
}

// nullopt gives a record without a creation time, which the default can't express.
PullRequestBuilder& PullRequestBuilder::createdAt(std::optional<QDateTime> time) {
    m_createdAt = std::move(time);
    return *this;
}

PullRequestBuilder& PullRequestBuilder::state(PullRequestState state) {
    m_state = state;
    return *this;
}

PullRequestBuilder& PullRequestBuilder::draft(bool isDraft) {
    m_isDraft = isDraft;
    return *this;
}

PullRequestBuilder& PullRequestBuilder::mergeability(PullRequestMergeability mergeability) {
    m_mergeability = mergeability;
    return *this;
}

PullRequestBuilder& PullRequestBuilder::reviewState(ReviewState state) {
    m_reviewState = state;
    return *this;
}

PullRequestBuilder& PullRequestBuilder::reviewActivity(ReviewActivity activity) {
    m_reviewActivity = activity;
    return *this;
}

// Stored as given: checks(3, 5, 1) means 3 completed of 5, with 1 failed, and nothing enforces
// that the numbers fit together.
PullRequestBuilder& PullRequestBuilder::checks(qint64 completed, qint64 total, qint64 failed) {
    m_checks = ProgressCount{completed, total, failed};
    return *this;
}

PullRequestBuilder& PullRequestBuilder::head(QString branch) {
    m_head = std::move(branch);
    return *this;
}

PullRequestBuilder& PullRequestBuilder::base(QString branch) {
    m_base = std::move(branch);
    return *this;
}

PullRequest PullRequestBuilder::build() const {
    const PullRequestID id{QStringLiteral("github"), QStringLiteral("github.com"), m_repository,
                           m_number};
    const QUrl url(QStringLiteral("https://github.com/%1/pull/%2").arg(m_repository).arg(m_number));
    return PullRequest(id, m_title, url, QStringLiteral("octocat"), m_updatedAt, m_createdAt,
                       m_state, m_isDraft, false, m_mergeability,
                       BranchReference{m_repository, m_head}, BranchReference{m_repository, m_base},
                       m_reviewState, ProgressCount{}, m_checks, m_reviewActivity, std::nullopt);
}
