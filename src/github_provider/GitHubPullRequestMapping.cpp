// The mapping of one search result to a pull-request record: pure functions of their
// arguments, called once per result by the search.
#include "github_provider/GitHubProvider.h"
#include "github_provider/GitHubReplyRecords.h"
#include "pull_request_model/RepositoryName.h"

#include <QStringView>
#include <QVarLengthArray>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

using namespace Qt::StringLiterals;

using CheckContext = GitHubProvider::CheckContext;
using Node = GitHubProvider::Node;
using Review = GitHubProvider::Review;

namespace {

/// Whether `text` is exactly the word `word`, unit for unit. The length is known here, so the
/// comparison compiles to a few loads instead of a call.
template <std::size_t size> bool is(const QString& text, const char16_t (&word)[size]) {
    constexpr std::size_t length = size - 1;
    return text.size() == qsizetype(length) &&
           std::memcmp(text.constData(), word, length * sizeof(char16_t)) == 0;
}

bool isSuccessfulConclusion(const QString& conclusion) {
    return is(conclusion, u"SUCCESS") || is(conclusion, u"NEUTRAL") || is(conclusion, u"SKIPPED");
}

bool isFailedStatusState(const QString& state) {
    return is(state, u"ERROR") || is(state, u"FAILURE");
}

/// A cheap hash of a text, taken eight bytes at a time, enough for the hundred or so keys a
/// table here holds. Each step folds the product's high half down, because the table's
/// place is taken from the low bits.
std::size_t hashOfText(QStringView text, std::uint64_t hash = 0xCBF29CE484222325ULL) {
    constexpr std::uint64_t multiplier = 0x9FB21C651E98DF25ULL;
    const auto mix = [](std::uint64_t state, std::uint64_t word) {
        state = (state ^ word) * multiplier;
        return state ^ (state >> 32);
    };
    const char* bytes = reinterpret_cast<const char*>(text.utf16());
    const std::size_t length = std::size_t(text.size()) * sizeof(char16_t);
    hash = mix(hash, length);
    if (length < sizeof(std::uint64_t)) {
        std::uint64_t word = 0;
        for (qsizetype i = 0; i < text.size(); ++i)
            word |= std::uint64_t(text.utf16()[i]) << (16 * i);
        return std::size_t(mix(hash, word));
    }
    std::uint64_t word;
    for (std::size_t at = 0; at + sizeof word <= length; at += sizeof word) {
        std::memcpy(&word, bytes + at, sizeof word);
        hash = mix(hash, word);
    }
    // The rest as the last eight bytes, overlapping the word before.
    if (length % sizeof word != 0) {
        std::memcpy(&word, bytes + length - sizeof word, sizeof word);
        hash = mix(hash, word);
    }
    return std::size_t(hash ^ (hash >> 29));
}

/// The distinct keys of one pull request's reviewers or checks, in the order first seen:
/// open addressing over at least twice as many places as keys, hashes kept beside the keys
/// so that a probe compares a key only when the hashes agree. Stays on the stack for the
/// sizes of a search page.
template <typename Key> class FirstSeenIndex {
public:
    /// `capacity` bounds the number of distinct keys added.
    explicit FirstSeenIndex(qsizetype capacity) {
        qsizetype size = 16;
        while (size < capacity * 2)
            size *= 2;
        m_places.resize(size);
        std::fill(m_places.begin(), m_places.end(), 0);
        m_keys.reserve(capacity);
        m_hashes.reserve(capacity);
    }

    /// The position of `key` among the distinct keys, and whether it was added now (as the
    /// last one).
    std::pair<qsizetype, bool> insert(const Key& key, std::size_t hash) {
        const qsizetype mask = m_places.size() - 1;
        qsizetype at = qsizetype(hash & std::size_t(mask));
        while (m_places[at] != 0) {
            const qsizetype position = m_places[at] - 1;
            if (m_hashes[position] == hash && m_keys[position] == key)
                return {position, false};
            at = (at + 1) & mask;
        }
        m_keys.append(key);
        m_hashes.append(hash);
        m_places[at] = m_keys.size();
        return {m_keys.size() - 1, true};
    }

    qsizetype size() const { return m_keys.size(); }

private:
    /// A key's position plus one; 0 for a free place.
    QVarLengthArray<qsizetype, 256> m_places;
    QVarLengthArray<Key, 128> m_keys;
    QVarLengthArray<std::size_t, 128> m_hashes;
};

/// How a latest review's state word counts, decided once per review.
enum class ReviewWord { approved, changesRequested, commented, other };

ReviewWord reviewWordOf(const QString& state) {
    if (is(state, u"APPROVED"))
        return ReviewWord::approved;
    if (is(state, u"CHANGES_REQUESTED"))
        return ReviewWord::changesRequested;
    if (is(state, u"COMMENTED"))
        return ReviewWord::commented;
    return ReviewWord::other;
}

/// What the mapping takes from the review requests and the latest reviews, gathered in one
/// pass over each.
struct ReviewSummary {
    ProgressCount reviews;
    ReviewState state = ReviewState::none;
    ReviewActivity activity;
};

/// The first rule that applies: changes requested by any review; every review approving;
/// some review commenting; some review at all; someone requested; none.
ReviewState reviewStateOf(bool hasReviews, bool allApproved, const ReviewActivity& activity,
                          bool hasParticipants) {
    if (activity.hasChangesRequested)
        return ReviewState::changesRequested;
    if (!hasReviews)
        return hasParticipants ? ReviewState::pending : ReviewState::none;
    if (allApproved)
        return ReviewState::approved;
    if (activity.hasCommentedReview)
        return ReviewState::commented;
    return ReviewState::pending;
}

const QString* requestedName(const GitHubProvider::ReviewRequest& request) {
    if (!request.requestedReviewer)
        return nullptr;
    if (request.requestedReviewer->login)
        return &*request.requestedReviewer->login;
    if (request.requestedReviewer->name)
        return &*request.requestedReviewer->name;
    return nullptr;
}

ReviewSummary reviewSummaryOf(const Node& node) {
    static const QList<GitHubProvider::ReviewRequest> noRequests;
    static const QList<Review> noReviews;
    const QList<GitHubProvider::ReviewRequest>& requests =
        node.reviewRequests ? node.reviewRequests->nodes : noRequests;
    const QList<Review>& reviews = node.latestReviews ? node.latestReviews->nodes : noReviews;

    // Requested reviewers and review authors form one set of texts: a login and a team name
    // that are the same text, or a reviewer still requested, count once.
    FirstSeenIndex<QStringView> participants(requests.size() + reviews.size());
    QVarLengthArray<bool, 128> hasCompleted;
    for (const GitHubProvider::ReviewRequest& request : requests) {
        if (const QString* name = requestedName(request)) {
            if (participants.insert(*name, hashOfText(*name)).second)
                hasCompleted.append(false);
        }
    }

    ReviewSummary summary;
    bool allApproved = true;
    for (const Review& review : reviews) {
        const ReviewWord word = reviewWordOf(review.state);
        const bool completed = word != ReviewWord::other;
        summary.activity.hasApproval |= word == ReviewWord::approved;
        summary.activity.hasChangesRequested |= word == ReviewWord::changesRequested;
        summary.activity.hasCommentedReview |= word == ReviewWord::commented;
        summary.activity.hasSubmittedReview |= completed;
        allApproved = allApproved && word == ReviewWord::approved;
        if (!review.author || !review.author->login)
            continue;
        const QString& login = *review.author->login;
        const auto [position, added] = participants.insert(login, hashOfText(login));
        if (added)
            hasCompleted.append(completed);
        else if (completed)
            hasCompleted[position] = true;
    }

    summary.reviews =
        ProgressCount{qint64(std::count(hasCompleted.cbegin(), hasCompleted.cend(), true)),
                      participants.size(), 0};
    summary.state =
        reviewStateOf(!reviews.isEmpty(), allApproved, summary.activity, participants.size() > 0);
    return summary;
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
        // Texts repeated on a page often share their characters; that answers without a
        // call into the comparison.
        const auto equal = [](const QString& a, const QString& b) {
            return a.size() == b.size() && (a.constData() == b.constData() || a == b);
        };
        const auto same = [&equal](const QString* a, const QString* b) {
            return a == b || (a && b && equal(*a, *b));
        };
        return left.isCheckRun == right.isCheckRun && equal(*left.name, *right.name) &&
               same(left.appID, right.appID) && same(left.workflowPath, right.workflowPath);
    }
};

/// A hash of the kind and name alone: the app and workflow of a page's checks are mostly
/// the same, so they would add work without telling keys apart.
std::size_t hashOf(const IdentityKey& key) {
    return hashOfText(*key.name, key.isCheckRun ? 0x9E3779B97F4A7C15ULL : 0xC2B2AE3D27D4EB4FULL);
}

/// The same decision as CheckContext::identity(), without copies.
std::optional<IdentityKey> identityKey(const CheckContext& context) {
    if (!context.typeName)
        return std::nullopt;
    if (context.name && is(*context.typeName, u"CheckRun")) {
        IdentityKey key{true, &*context.name, nullptr, nullptr};
        if (context.checkSuite && context.checkSuite->app)
            key.appID = &context.checkSuite->app->id;
        if (context.checkSuite && context.checkSuite->workflowRun &&
            context.checkSuite->workflowRun->file)
            key.workflowPath = &context.checkSuite->workflowRun->file->path;
        return key;
    }
    if (context.context && is(*context.typeName, u"StatusContext"))
        return IdentityKey{false, &*context.context, nullptr, nullptr};
    return std::nullopt;
}

/// Positions of the effective contexts: those without identity in input order, then the
/// newest run of each check (the first seen on a tie), in the order the checks first appear.
QVarLengthArray<qsizetype, 128> effectivePositions(const QList<CheckContext>& contexts) {
    QVarLengthArray<qsizetype, 128> passThrough;
    QVarLengthArray<qsizetype, 128> reduced;
    FirstSeenIndex<IdentityKey> checks(contexts.size());
    for (qsizetype i = 0; i < contexts.size(); ++i) {
        const std::optional<IdentityKey> key = identityKey(contexts.at(i));
        if (!key) {
            passThrough.append(i);
            continue;
        }
        const auto [position, added] = checks.insert(*key, hashOf(*key));
        if (added) {
            reduced.append(i);
            continue;
        }
        qsizetype& current = reduced[position];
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
        if (is(*context.state, u"SUCCESS"))
            ++checks.completed;
        else if (isFailedStatusState(*context.state))
            ++checks.failed;
    }
    return checks;
}

PullRequestState stateOf(const std::optional<QString>& word) {
    if (!word)
        return PullRequestState::open;
    if (is(*word, u"MERGED"))
        return PullRequestState::merged;
    if (is(*word, u"CLOSED"))
        return PullRequestState::closed;
    return PullRequestState::open;
}

PullRequestMergeability mergeabilityOf(const std::optional<QString>& word) {
    if (!word)
        return PullRequestMergeability::unknown;
    if (is(*word, u"MERGEABLE"))
        return PullRequestMergeability::mergeable;
    if (is(*word, u"CONFLICTING"))
        return PullRequestMergeability::conflicting;
    return PullRequestMergeability::unknown;
}

/// Whether the node's repository, and its head and base repositories when given, are names
/// that GitHub allows.
bool hasRepositoryNames(const Node& node) {
    const auto allowed = [](const std::optional<GitHubProvider::Repository>& repository) {
        return !repository || isRepositoryFullName(repository->nameWithOwner);
    };
    return allowed(node.repository) && allowed(node.headRepository) && allowed(node.baseRepository);
}

} // namespace

std::optional<PullRequest> GitHubProvider::makePullRequest(const Node& node, const QString& host,
                                                           std::optional<qint64> requiredReviews) {
    if (!node.number || !node.title || !node.url || !node.updatedAt || !node.repository ||
        !node.baseRefName || !node.headRefName)
        return std::nullopt;
    // A repository name becomes a folder name when the pull request is opened in the editor:
    // one that GitHub would not give ("octo/..") is as good as none.
    if (!hasRepositoryNames(node))
        return std::nullopt;

    const ReviewSummary summary = reviewSummaryOf(node);

    const QString& repository = node.repository->nameWithOwner;
    BranchReference head{node.headRepository ? node.headRepository->nameWithOwner : repository,
                         *node.headRefName};
    BranchReference base{node.baseRepository ? node.baseRepository->nameWithOwner : repository,
                         *node.baseRefName};
    const QString author = node.author && node.author->login ? *node.author->login : u"ghost"_s;

    return PullRequest(PullRequestID{u"github"_s, host, repository, *node.number}, *node.title,
                       *node.url, author, *node.updatedAt, node.createdAt, stateOf(node.state),
                       node.isDraft.value_or(false), false, mergeabilityOf(node.mergeable),
                       std::move(head), std::move(base), summary.state, summary.reviews,
                       checksOf(newestCommitContexts(node)), summary.activity, requiredReviews);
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
