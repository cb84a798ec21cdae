// The mapping of one search result to a pull-request record: pure functions of their
// arguments, called once per result by the search.
#include "github_provider/GitHubProvider.h"
#include "github_provider/GitHubReplyRecords.h"

#include <QSet>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

using CheckContext = GitHubProvider::CheckContext;
using Node = GitHubProvider::Node;
using Review = GitHubProvider::Review;

namespace {

bool isCompletedReviewState(const QString& state)
{
    return state == u"APPROVED"_s || state == u"CHANGES_REQUESTED"_s || state == u"COMMENTED"_s;
}

bool isSuccessfulConclusion(const QString& conclusion)
{
    return conclusion == u"SUCCESS"_s || conclusion == u"NEUTRAL"_s || conclusion == u"SKIPPED"_s;
}

bool isFailedStatusState(const QString& state)
{
    return state == u"ERROR"_s || state == u"FAILURE"_s;
}

QSet<QString> requestedReviewers(const Node& node)
{
    QSet<QString> requested;
    if (!node.reviewRequests)
        return requested;
    for (const GitHubProvider::ReviewRequest& request : node.reviewRequests->nodes) {
        if (!request.requestedReviewer)
            continue;
        if (request.requestedReviewer->login)
            requested.insert(*request.requestedReviewer->login);
        else if (request.requestedReviewer->name)
            requested.insert(*request.requestedReviewer->name);
    }
    return requested;
}

std::optional<QString> authorLogin(const Review& review)
{
    if (review.author && review.author->login)
        return review.author->login;
    return std::nullopt;
}

ReviewState reviewStateOf(const QList<Review>& reviews, const QSet<QString>& requested)
{
    const auto hasState = [&reviews](const QString& word) {
        return std::any_of(reviews.cbegin(), reviews.cend(),
                           [&word](const Review& review) { return review.state == word; });
    };
    if (hasState(u"CHANGES_REQUESTED"_s))
        return ReviewState::changesRequested;
    if (reviews.isEmpty())
        return requested.isEmpty() ? ReviewState::none : ReviewState::pending;
    const bool allApproved = std::all_of(reviews.cbegin(), reviews.cend(), [](const Review& review) {
        return review.state == u"APPROVED"_s;
    });
    if (allApproved)
        return ReviewState::approved;
    if (hasState(u"COMMENTED"_s))
        return ReviewState::commented;
    return ReviewState::pending;
}

ReviewActivity reviewActivityOf(const QList<Review>& reviews)
{
    ReviewActivity activity;
    for (const Review& review : reviews) {
        activity.hasApproval = activity.hasApproval || review.state == u"APPROVED"_s;
        activity.hasChangesRequested =
            activity.hasChangesRequested || review.state == u"CHANGES_REQUESTED"_s;
        activity.hasCommentedReview = activity.hasCommentedReview || review.state == u"COMMENTED"_s;
        activity.hasSubmittedReview = activity.hasSubmittedReview || isCompletedReviewState(review.state);
    }
    return activity;
}

QList<CheckContext> newestCommitContexts(const Node& node)
{
    if (!node.commits || node.commits->nodes.isEmpty())
        return {};
    const GitHubProvider::Commit& commit = node.commits->nodes.constLast().commit;
    if (!commit.statusCheckRollup)
        return {};
    return commit.statusCheckRollup->contexts.nodes;
}

ProgressCount checksOf(const QList<CheckContext>& contexts)
{
    ProgressCount checks;
    for (const CheckContext& context : contexts) {
        ++checks.total;
        if (context.conclusion) {
            if (isSuccessfulConclusion(*context.conclusion))
                ++checks.completed;
            else
                ++checks.failed;
            continue;
        }
        if (!context.state)
            continue;
        if (*context.state == u"SUCCESS"_s)
            ++checks.completed;
        else if (isFailedStatusState(*context.state))
            ++checks.failed;
    }
    return checks;
}

PullRequestState stateOf(const std::optional<QString>& word)
{
    if (word == u"MERGED"_s)
        return PullRequestState::merged;
    if (word == u"CLOSED"_s)
        return PullRequestState::closed;
    return PullRequestState::open;
}

PullRequestMergeability mergeabilityOf(const std::optional<QString>& word)
{
    if (word == u"MERGEABLE"_s)
        return PullRequestMergeability::mergeable;
    if (word == u"CONFLICTING"_s)
        return PullRequestMergeability::conflicting;
    return PullRequestMergeability::unknown;
}

} // namespace

std::optional<PullRequest> GitHubProvider::makePullRequest(const Node& node, const QString& host,
                                                           std::optional<qint64> requiredReviews)
{
    if (!node.number || !node.title || !node.url || !node.updatedAt || !node.repository
        || !node.baseRefName || !node.headRefName)
        return std::nullopt;

    const QList<Review> latestReviews = node.latestReviews ? node.latestReviews->nodes : QList<Review>();
    const QSet<QString> requested = requestedReviewers(node);

    QSet<QString> participants = requested;
    QSet<QString> completed;
    for (const Review& review : latestReviews) {
        const std::optional<QString> login = authorLogin(review);
        if (!login)
            continue;
        participants.insert(*login);
        if (isCompletedReviewState(review.state))
            completed.insert(*login);
    }
    const ProgressCount reviews{completed.size(), participants.size(), 0};

    const QString& repository = node.repository->nameWithOwner;
    const BranchReference head{
        node.headRepository ? node.headRepository->nameWithOwner : repository, *node.headRefName};
    const BranchReference base{
        node.baseRepository ? node.baseRepository->nameWithOwner : repository, *node.baseRefName};
    const QString author =
        node.author && node.author->login ? *node.author->login : u"ghost"_s;

    return PullRequest(PullRequestID{u"github"_s, host, repository, *node.number}, *node.title,
                       *node.url, author, *node.updatedAt, node.createdAt, stateOf(node.state),
                       node.isDraft.value_or(false), false, mergeabilityOf(node.mergeable), head,
                       base, reviewStateOf(latestReviews, requested), reviews,
                       checksOf(effectiveContexts(newestCommitContexts(node))),
                       reviewActivityOf(latestReviews), requiredReviews);
}

QList<CheckContext> GitHubProvider::effectiveContexts(const QList<CheckContext>& contexts)
{
    QList<CheckContext> result;
    // Slots into `reduced`, so the newest run replaces the stored one in place.
    QHash<CheckContext::Identity, qsizetype> slotOf;
    std::vector<CheckContext> reduced;
    for (const CheckContext& context : contexts) {
        const std::optional<CheckContext::Identity> identity = context.identity();
        if (!identity) {
            result.append(context);
            continue;
        }
        const auto stored = slotOf.constFind(*identity);
        if (stored == slotOf.constEnd()) {
            slotOf.insert(*identity, qsizetype(reduced.size()));
            reduced.push_back(context);
            continue;
        }
        CheckContext& current = reduced[size_t(*stored)];
        if (context.isNewer(current))
            current = context;
    }
    result.reserve(result.size() + qsizetype(reduced.size()));
    for (CheckContext& context : reduced)
        result.append(std::move(context));
    return result;
}
