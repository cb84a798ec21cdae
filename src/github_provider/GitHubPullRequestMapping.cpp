// The mapping of one search result to a pull-request record: pure functions of their
// arguments, called once per result by the search.
#include "github_provider/GitHubProvider.h"
#include "github_provider/GitHubReplyRecords.h"

#include <QHash>
#include <QSet>
#include <QVarLengthArray>

#include <algorithm>

using namespace Qt::StringLiterals;

using CheckContext = GitHubProvider::CheckContext;
using Node = GitHubProvider::Node;
using Review = GitHubProvider::Review;

namespace {

bool isCompletedReviewState(const QString& state) {
    return state == u"APPROVED"_s || state == u"CHANGES_REQUESTED"_s || state == u"COMMENTED"_s;
}

bool isSuccessfulConclusion(const QString& conclusion) {
    return conclusion == u"SUCCESS"_s || conclusion == u"NEUTRAL"_s || conclusion == u"SKIPPED"_s;
}

bool isFailedStatusState(const QString& state) {
    return state == u"ERROR"_s || state == u"FAILURE"_s;
}

QSet<QString> requestedReviewers(const Node& node) {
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

std::optional<QString> authorLogin(const Review& review) {
    if (review.author && review.author->login)
        return review.author->login;
    return std::nullopt;
}

ReviewState reviewStateOf(const QList<Review>& reviews, const QSet<QString>& requested) {
    const auto hasState = [&reviews](const QString& word) {
        return std::any_of(reviews.cbegin(), reviews.cend(),
                           [&word](const Review& review) { return review.state == word; });
    };
    if (hasState(u"CHANGES_REQUESTED"_s))
        return ReviewState::changesRequested;
    if (reviews.isEmpty())
        return requested.isEmpty() ? ReviewState::none : ReviewState::pending;
    const bool allApproved =
        std::all_of(reviews.cbegin(), reviews.cend(),
                    [](const Review& review) { return review.state == u"APPROVED"_s; });
    if (allApproved)
        return ReviewState::approved;
    if (hasState(u"COMMENTED"_s))
        return ReviewState::commented;
    return ReviewState::pending;
}

ReviewActivity reviewActivityOf(const QList<Review>& reviews) {
    ReviewActivity activity;
    for (const Review& review : reviews) {
        activity.hasApproval = activity.hasApproval || review.state == u"APPROVED"_s;
        activity.hasChangesRequested =
            activity.hasChangesRequested || review.state == u"CHANGES_REQUESTED"_s;
        activity.hasCommentedReview = activity.hasCommentedReview || review.state == u"COMMENTED"_s;
        activity.hasSubmittedReview =
            activity.hasSubmittedReview || isCompletedReviewState(review.state);
    }
    return activity;
}

const QList<CheckContext>& newestCommitContexts(const Node& node) {
    static const QList<CheckContext> none;
    if (!node.commits || node.commits->nodes.isEmpty())
        return none;
    const GitHubProvider::Commit& commit = node.commits->nodes.constLast().commit;
    if (!commit.statusCheckRollup)
        return none;
    return commit.statusCheckRollup->contexts.nodes;
}

/// A context's identity by reference into the context, so that reducing a hundred contexts
/// copies none of their texts.
struct IdentityKey {
    bool isCheckRun = false;
    const QString* name = nullptr;
    const QString* appID = nullptr;
    const QString* workflowPath = nullptr;

    friend bool operator==(const IdentityKey& left, const IdentityKey& right) {
        const auto same = [](const QString* a, const QString* b) {
            return a == b || (a && b && *a == *b);
        };
        return left.isCheckRun == right.isCheckRun && *left.name == *right.name &&
               same(left.appID, right.appID) && same(left.workflowPath, right.workflowPath);
    }
};

/// A cheap hash of the kind and name alone: the app and workflow of a page's checks are
/// mostly the same, so they would add work without telling keys apart.
std::size_t hashOf(const IdentityKey& key) {
    std::size_t hash = key.isCheckRun ? 0x9E3779B97F4A7C15ULL : 0xC2B2AE3D27D4EB4FULL;
    for (const QChar c : *key.name)
        hash = (hash ^ c.unicode()) * 0x100000001B3ULL;
    return hash ^ (hash >> 29);
}

/// The same decision as CheckContext::identity(), without copies.
std::optional<IdentityKey> identityKey(const CheckContext& context) {
    if (!context.typeName)
        return std::nullopt;
    if (*context.typeName == u"CheckRun"_s && context.name) {
        IdentityKey key{true, &*context.name, nullptr, nullptr};
        if (context.checkSuite && context.checkSuite->app)
            key.appID = &context.checkSuite->app->id;
        if (context.checkSuite && context.checkSuite->workflowRun &&
            context.checkSuite->workflowRun->file)
            key.workflowPath = &context.checkSuite->workflowRun->file->path;
        return key;
    }
    if (*context.typeName == u"StatusContext"_s && context.context)
        return IdentityKey{false, &*context.context, nullptr, nullptr};
    return std::nullopt;
}

/// Positions of the effective contexts: those without identity in input order, then the
/// newest run of each check (the first seen on a tie).
QVarLengthArray<qsizetype, 128> effectivePositions(const QList<CheckContext>& contexts) {
    QVarLengthArray<qsizetype, 128> passThrough;
    QVarLengthArray<qsizetype, 128> reduced;
    QVarLengthArray<IdentityKey, 128> reducedKeys;
    // Open addressing over at least twice as many places as contexts; a place holds a
    // position in `reduced` plus one, 0 when free.
    qsizetype tableSize = 16;
    while (tableSize < contexts.size() * 2)
        tableSize *= 2;
    QVarLengthArray<qsizetype, 256> table(tableSize);
    std::fill(table.begin(), table.end(), 0);
    for (qsizetype i = 0; i < contexts.size(); ++i) {
        const std::optional<IdentityKey> key = identityKey(contexts.at(i));
        if (!key) {
            passThrough.append(i);
            continue;
        }
        qsizetype at = qsizetype(hashOf(*key) & std::size_t(tableSize - 1));
        while (table[at] != 0 && !(reducedKeys[table[at] - 1] == *key))
            at = (at + 1) & (tableSize - 1);
        if (table[at] == 0) {
            reduced.append(i);
            reducedKeys.append(*key);
            table[at] = reduced.size();
            continue;
        }
        qsizetype& current = reduced[table[at] - 1];
        if (contexts.at(i).isNewer(contexts.at(current)))
            current = i;
    }
    passThrough.append(reduced.constData(), reduced.size());
    return passThrough;
}

ProgressCount checksOf(const QList<CheckContext>& contexts) {
    ProgressCount checks;
    for (const qsizetype position : effectivePositions(contexts)) {
        const CheckContext& context = contexts.at(position);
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

PullRequestState stateOf(const std::optional<QString>& word) {
    if (word == u"MERGED"_s)
        return PullRequestState::merged;
    if (word == u"CLOSED"_s)
        return PullRequestState::closed;
    return PullRequestState::open;
}

PullRequestMergeability mergeabilityOf(const std::optional<QString>& word) {
    if (word == u"MERGEABLE"_s)
        return PullRequestMergeability::mergeable;
    if (word == u"CONFLICTING"_s)
        return PullRequestMergeability::conflicting;
    return PullRequestMergeability::unknown;
}

} // namespace

std::optional<PullRequest> GitHubProvider::makePullRequest(const Node& node, const QString& host,
                                                           std::optional<qint64> requiredReviews) {
    if (!node.number || !node.title || !node.url || !node.updatedAt || !node.repository ||
        !node.baseRefName || !node.headRefName)
        return std::nullopt;

    const QList<Review> latestReviews =
        node.latestReviews ? node.latestReviews->nodes : QList<Review>();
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
    const QString author = node.author && node.author->login ? *node.author->login : u"ghost"_s;

    return PullRequest(PullRequestID{u"github"_s, host, repository, *node.number}, *node.title,
                       *node.url, author, *node.updatedAt, node.createdAt, stateOf(node.state),
                       node.isDraft.value_or(false), false, mergeabilityOf(node.mergeable), head,
                       base, reviewStateOf(latestReviews, requested), reviews,
                       checksOf(newestCommitContexts(node)), reviewActivityOf(latestReviews),
                       requiredReviews);
}

std::optional<CheckContext::Identity> CheckContext::identity() const {
    const std::optional<IdentityKey> key = identityKey(*this);
    if (!key)
        return std::nullopt;
    const auto copy = [](const QString* text) {
        return text ? std::optional<QString>(*text) : std::nullopt;
    };
    return Identity{key->isCheckRun ? u"CheckRun"_s : u"StatusContext"_s, *key->name,
                    copy(key->appID), copy(key->workflowPath)};
}

QList<CheckContext> GitHubProvider::effectiveContexts(const QList<CheckContext>& contexts) {
    QList<CheckContext> result;
    const QVarLengthArray<qsizetype, 128> positions = effectivePositions(contexts);
    result.reserve(positions.size());
    for (const qsizetype position : positions)
        result.append(contexts.at(position));
    return result;
}
