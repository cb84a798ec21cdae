/*
 * Builds the shared, read-only data block behind a pull request record and computes the derived
 * answers from it. The constructor fills a fresh block, settling a missing mergeability and review
 * activity on the way, then publishes it as const; later reads go through that block without
 * locking or copying it. The page URL is kept as text only when it cannot be rebuilt from the
 * identity, so the URL test, url(), equality and hashing all rely on the same flag and text pair.
 */
#include "pull_request_model/PullRequest.h"

#include "pull_request_model/HashCombine.h"

#include <QHashFunctions>

#include <charconv>
#include <iterator>
#include <utility>

using namespace Qt::StringLiterals;

PullRequest::PullRequest()
    : d(emptyData()) {}

// Default records share one block, created on first use, so filling a container with them
// allocates nothing per element.
std::shared_ptr<const PullRequest::Data> PullRequest::emptyData() {
    static const std::shared_ptr<const Data> empty = std::make_shared<const Data>();
    return empty;
}

PullRequest::PullRequest(PullRequestID id, QString title, QUrl url, QString author,
                         QDateTime updatedAt, std::optional<QDateTime> createdAt,
                         PullRequestState state, bool isDraft, bool hasMergeConflict,
                         std::optional<PullRequestMergeability> mergeability, BranchReference head,
                         BranchReference base, ReviewState reviewState, ProgressCount reviews,
                         ProgressCount checks, std::optional<ReviewActivity> reviewActivity,
                         std::optional<qint64> requiredApprovingReviewCount) {
    auto data = std::make_shared<Data>();
    data->id = std::move(id);
    data->title = std::move(title);
    // Checked part by part: serialising every URL would cost more than the rest of the record.
    data->urlIsUsualPage = isUsualPage(url, data->id);
    // The test above reads data->id because id has already been moved from. The text stays empty
    // for a usual page, and the flag tells url() to rebuild it.
    if (!data->urlIsUsualPage)
        data->url = url.toString(QUrl::FullyEncoded);
    data->author = std::move(author);
    data->createdAt = std::move(createdAt);
    data->updatedAt = std::move(updatedAt);
    data->state = state;
    data->isDraft = isDraft;
    data->mergeability =
        mergeability.value_or(hasMergeConflict ? PullRequestMergeability::conflicting
                                               : PullRequestMergeability::mergeable);
    data->head = std::move(head);
    data->base = std::move(base);
    data->reviewState = reviewState;
    // An explicit activity wins, although the derived one is computed either way.
    data->reviewActivity = reviewActivity.value_or(deriveReviewActivity(reviewState, reviews));
    data->reviews = reviews;
    data->requiredApprovingReviewCount = requiredApprovingReviewCount;
    data->checks = checks;
    // The block becomes const here; a later write would show through every copy of the record.
    d = std::move(data);
}

QString PullRequest::usualPage(const PullRequestID& id) {
    return u"https://"_s + id.host + usualPath(id);
}

QString PullRequest::usualPath(const PullRequestID& id) {
    return u'/' + id.repository + u"/pull/"_s + QString::number(id.number);
}

// Any extra part, even an explicit ":443", makes the answer false, because rebuilding from the
// identity would lose it. Such a URL is then stored as text.
bool PullRequest::isUsualPage(const QUrl& url, const PullRequestID& id) {
    // Exactly the parts of usualPage(id), each in its encoded form, and nothing else.
    if (id.host.isEmpty() || url.scheme() != u"https"_s || url.hasQuery() || url.hasFragment() ||
        url.port() != -1 || !url.userInfo(QUrl::FullyEncoded).isEmpty() ||
        url.host(QUrl::FullyEncoded) != id.host)
        return false;
    // The path is usualPath(id), "/<repository>/pull/<number>", compared part by part: every
    // record read from the cache comes here, and writing the path out would cost more.
    const QString path = url.path(QUrl::FullyEncoded);
    // The longest qint64 takes 20 characters with its sign, so the conversion cannot run out of
    // room. No terminator is written, hence the explicit length below.
    char digits[24];
    const char* const digitsEnd =
        std::to_chars(std::begin(digits), std::end(digits), id.number).ptr;
    const QLatin1StringView number(digits, digitsEnd - digits);
    const QLatin1StringView pull("/pull/");
    const QStringView parts(path);
    // For "owner/name" and 42, pullAt is 11 and the path must have 11 + 6 + 2 = 19 characters. The
    // size is compared first so that every later slice lies inside the path.
    const qsizetype pullAt = 1 + id.repository.size();
    return parts.size() == pullAt + pull.size() + number.size() && parts.startsWith(u'/') &&
           parts.sliced(1, id.repository.size()) == id.repository &&
           parts.sliced(pullAt, pull.size()) == pull &&
           parts.sliced(pullAt + pull.size()) == number;
}

QUrl PullRequest::url() const {
    return QUrl(d->urlIsUsualPage ? usualPage(d->id) : d->url);
}

ReviewActivity PullRequest::deriveReviewActivity(ReviewState reviewState,
                                                 const ProgressCount& reviews) {
    const bool approved = reviewState == ReviewState::approved;
    const bool changesRequested = reviewState == ReviewState::changesRequested;
    const bool commented = reviewState == ReviewState::commented;
    // One completed review with state pending gives submitted alone, with the other three flags
    // false.
    const bool submitted = reviews.completed > 0 || approved || commented || changesRequested;
    // Submitted comes before commented here, unlike the field order; all four are bool, so a swap
    // would still compile.
    return ReviewActivity(approved, changesRequested, submitted, commented);
}

bool PullRequest::hasMergeConflict() const {
    return d->mergeability == PullRequestMergeability::conflicting;
}

bool PullRequest::allChecksPass() const {
    if (d->checks.total == 0)
        return true;
    return d->checks.allComplete();
}

bool PullRequest::isBlocked() const {
    return hasMergeConflict() || d->reviewState == ReviewState::changesRequested ||
           d->checks.failed > 0;
}

bool PullRequest::isUnblocked() const {
    return d->state == PullRequestState::open && !d->isDraft &&
           d->mergeability == PullRequestMergeability::mergeable &&
           d->reviewState != ReviewState::changesRequested && allChecksPass();
}

QString PullRequest::repositoryName() const {
    const QStringView repository(d->id.repository);
    qsizetype end = repository.size();
    // Trailing slashes are skipped first: "owner/name/" gives end 10, the slash at 5 gives start
    // 6, and the result is "name". With no slash, lastIndexOf() returns -1 and start becomes 0.
    while (end > 0 && repository[end - 1] == u'/')
        --end;
    if (end == 0)
        return d->id.repository;
    const qsizetype start = repository.lastIndexOf(u'/', end - 1) + 1;
    return repository.sliced(start, end - start).toString();
}

QString PullRequest::reviewCountLabel() const {
    const QString completed = QString::number(d->reviews.completed);
    const QString total = QString::number(d->reviews.total);
    // Tests presence, not value: a required count of 0 still gives three parts, such as "1/0/2".
    if (!d->requiredApprovingReviewCount)
        return completed + u'/' + total;
    return completed + u'/' + QString::number(*d->requiredApprovingReviewCount) + u'/' + total;
}

QString PullRequest::reviewCountTooltip() const {
    if (!d->requiredApprovingReviewCount)
        return u"Completed/Total Reviewers"_s;
    return u"Completed/Required/Total Reviewers"_s;
}

size_t qHash(const PullRequest& pr, size_t seed) noexcept {
    // Hashes the stored text and flag rather than url(), which avoids parsing and covers what
    // equality compares.
    seed = qHashMulti(seed, pr.id(), pr.title(), pr.d->url, pr.d->urlIsUsualPage, pr.author());
    seed = qHashOptional(pr.createdAt(), seed);
    seed = qHashMulti(seed, pr.updatedAt(), pr.state(), pr.isDraft(), pr.mergeability(), pr.head(),
                      pr.base(), pr.reviewState(), pr.reviewActivity(), pr.reviews());
    seed = qHashOptional(pr.requiredApprovingReviewCount(), seed);
    return qHashMulti(seed, pr.checks());
}
