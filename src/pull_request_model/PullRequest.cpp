#include "pull_request_model/PullRequest.h"

#include "pull_request_model/HashCombine.h"

#include <QHashFunctions>

#include <utility>

using namespace Qt::StringLiterals;

PullRequest::PullRequest(PullRequestID id, QString title, QUrl url, QString author,
                         QDateTime updatedAt, std::optional<QDateTime> createdAt,
                         PullRequestState state, bool isDraft, bool hasMergeConflict,
                         std::optional<PullRequestMergeability> mergeability,
                         BranchReference head, BranchReference base, ReviewState reviewState,
                         ProgressCount reviews, ProgressCount checks,
                         std::optional<ReviewActivity> reviewActivity,
                         std::optional<qint64> requiredApprovingReviewCount)
    : m_id(std::move(id))
    , m_title(std::move(title))
    , m_url(std::move(url))
    , m_author(std::move(author))
    , m_createdAt(std::move(createdAt))
    , m_updatedAt(std::move(updatedAt))
    , m_state(state)
    , m_isDraft(isDraft)
    , m_mergeability(mergeability.value_or(hasMergeConflict ? PullRequestMergeability::conflicting
                                                            : PullRequestMergeability::mergeable))
    , m_head(std::move(head))
    , m_base(std::move(base))
    , m_reviewState(reviewState)
    , m_reviewActivity(reviewActivity.value_or(deriveReviewActivity(reviewState, reviews)))
    , m_reviews(reviews)
    , m_requiredApprovingReviewCount(requiredApprovingReviewCount)
    , m_checks(checks)
{
}

ReviewActivity PullRequest::deriveReviewActivity(ReviewState reviewState,
                                                 const ProgressCount& reviews)
{
    const bool approved = reviewState == ReviewState::approved;
    const bool changesRequested = reviewState == ReviewState::changesRequested;
    const bool commented = reviewState == ReviewState::commented;
    const bool submitted = reviews.completed > 0 || approved || commented || changesRequested;
    return ReviewActivity(approved, changesRequested, submitted, commented);
}

bool PullRequest::hasMergeConflict() const
{
    return m_mergeability == PullRequestMergeability::conflicting;
}

bool PullRequest::allChecksPass() const
{
    if (m_checks.total == 0)
        return true;
    return m_checks.allComplete();
}

bool PullRequest::isBlocked() const
{
    return hasMergeConflict() || m_reviewState == ReviewState::changesRequested
        || m_checks.failed > 0;
}

bool PullRequest::isUnblocked() const
{
    return m_state == PullRequestState::open && !m_isDraft
        && m_mergeability == PullRequestMergeability::mergeable
        && m_reviewState != ReviewState::changesRequested && allChecksPass();
}

QString PullRequest::repositoryName() const
{
    const QStringView repository(m_id.repository);
    qsizetype end = repository.size();
    while (end > 0 && repository[end - 1] == u'/')
        --end;
    if (end == 0)
        return m_id.repository;
    const qsizetype start = repository.lastIndexOf(u'/', end - 1) + 1;
    return repository.sliced(start, end - start).toString();
}

QString PullRequest::reviewCountLabel() const
{
    const QString completed = QString::number(m_reviews.completed);
    const QString total = QString::number(m_reviews.total);
    if (!m_requiredApprovingReviewCount)
        return completed + u'/' + total;
    return completed + u'/' + QString::number(*m_requiredApprovingReviewCount) + u'/' + total;
}

QString PullRequest::reviewCountTooltip() const
{
    if (!m_requiredApprovingReviewCount)
        return u"Completed/Total Reviewers"_s;
    return u"Completed/Required/Total Reviewers"_s;
}

size_t qHash(const PullRequest& pr, size_t seed) noexcept
{
    seed = qHashMulti(seed, pr.id(), pr.title(), pr.url(), pr.author());
    seed = qHashOptional(pr.createdAt(), seed);
    seed = qHashMulti(seed, pr.updatedAt(), pr.state(), pr.isDraft(), pr.mergeability(),
                      pr.head(), pr.base(), pr.reviewState(), pr.reviewActivity(), pr.reviews());
    seed = qHashOptional(pr.requiredApprovingReviewCount(), seed);
    return qHashMulti(seed, pr.checks());
}
