// The pull-request search: the page loop over `gh api graphql`, the base-branch rules it
// needs, and the trace lines it writes.
#include "github_provider/GitHubProvider.h"

#include "github_provider/GitHubReplyRecords.h"
#include "github_provider/MessageText.h"
#include "pull_request_model/CancellationError.h"
#include "pull_request_model/ProviderError.h"

#include <QSet>

#include <algorithm>
#include <chrono>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Rule ids asked for by one gh command: 120 missing ids take three commands, of 50, 50 and 20.
constexpr qsizetype rulesChunkSize = 50;

// Measured on the steady clock, so that setting the system time during a search cannot distort it.
// An elapsed 1.5 s reads "1.500000 seconds".
QString durationText(std::chrono::steady_clock::time_point start) {
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return QString::number(elapsed.count(), 'f', 6) + u" seconds"_s;
}

/// Plain text order: code points of the canonically composed texts, case-sensitive and
/// independent of the user's language.
bool precedesInPlainOrder(const QString& left, const QString& right) {
    // Composing first makes an accented letter equal to its letter-plus-accent spelling. Code
    // points are compared because UTF-16 units would put characters above U+FFFF, stored as
    // surrogates, ahead of U+E000 to U+FFFF.
    const QList<uint> leftPoints = left.normalized(QString::NormalizationForm_C).toUcs4();
    const QList<uint> rightPoints = right.normalized(QString::NormalizationForm_C).toUcs4();
    return std::lexicographical_compare(leftPoints.cbegin(), leftPoints.cend(),
                                        rightPoints.cbegin(), rightPoints.cend());
}

/// GitHub's error messages, one a line, bounded: a reply may carry any number of any length.
QString joinedMessages(const auto& failures) {
    QStringList messages;
    for (const auto& failure : failures)
        messages.append(failure.message);
    // Bounded after joining, so the limit covers the whole text and not each message.
    return MessageText::bounded(messages.join(u'\n'));
}

// Holds its own share of the sink, so lines can still be written after a suspension even if the
// provider is gone. The sink must not be null, as write() uses it unchecked.
class SearchTrace {
public:
    explicit SearchTrace(std::shared_ptr<LogSink> sink)
        : m_sink(std::move(sink)) {}

    void write(const QString& line) const { m_sink->write(u"Brindlecot GitHub search: "_s + line); }

private:
    std::shared_ptr<LogSink> m_sink;
};

} // namespace

// For `myself` and the set {octo/b, octo/a} this gives "is:pr review-requested:@me is:open
// archived:false repo:octo/a repo:octo/b sort:updated-desc".
QString GitHubProvider::searchString(ReviewerScope reviewerScope,
                                     const QSet<QString>& repositories) {
    QStringList names(repositories.cbegin(), repositories.cend());
    // A QSet iterates in no fixed order; sorting gives equal sets the same query text.
    std::sort(names.begin(), names.end(), precedesInPlainOrder);

    QStringList terms;
    switch (reviewerScope) {
    case ReviewerScope::myself:
        terms.append(u"is:pr review-requested:@me"_s);
        break;
    case ReviewerScope::any:
        terms.append(u"is:pr"_s);
        break;
    }
    terms.append(u"is:open"_s);
    terms.append(u"archived:false"_s);
    for (const QString& name : std::as_const(names))
        terms.append(u"repo:"_s + name);
    terms.append(u"sort:updated-desc"_s);
    return terms.join(u' ');
}

QCoro::Task<QList<PullRequest>> GitHubProvider::pullRequests(ReviewerScope reviewerScope,
                                                             QSet<QString> repositories,
                                                             std::stop_token stop) {
    if (!m_executable)
        throw ProviderError(u"GitHub CLI (gh) was not found."_s);
    // Without any "repo:" term the query would not be limited to chosen repositories, so an empty
    // set is answered here without running gh.
    if (repositories.isEmpty())
        co_return QList<PullRequest>();

    // Everything the call needs after its first suspension is copied here, so it never
    // touches the provider again.
    const QString executable = *m_executable;
    const QString host = m_host;
    const std::shared_ptr<CommandRunning> runner = m_runner;
    const std::shared_ptr<BaseRuleCache> ruleCache = m_ruleCache;
    const SearchTrace trace(m_log);

    const QString query = searchString(reviewerScope, repositories);
    const auto searchStart = std::chrono::steady_clock::now();
    trace.write(u"query="_s + query);
    throwIfCancelled(stop);

    QList<Node> nodes;
    qint64 page = 1;
    // Empty for the first page, whose command therefore carries no "cursor=" field.
    std::optional<QString> cursor;
    // A cursor given twice would lead back to a page already read, and on for ever.
    QSet<QString> seenCursors;
    for (;;) {
        // Lower-case "-f" makes gh send the value as plain text, without the type conversion of
        // "-F".
        QStringList arguments{u"api"_s,         u"graphql"_s, u"-f"_s,
                              searchDocument(), u"-f"_s,      u"q="_s + query};
        if (cursor) {
            arguments.append(u"-f"_s);
            arguments.append(u"cursor="_s + *cursor);
        }
        const auto pageStart = std::chrono::steady_clock::now();
        const CommandResult result = co_await runner->run(executable, arguments, stop);
        // The exit status is checked before decoding, since a failed run need not have printed a
        // JSON reply.
        if (result.status != 0) {
            const QString message = MessageText::trimmedFromOutput(result.standardError);
            throw ProviderError(message.isEmpty() ? u"gh could not load pull requests."_s
                                                  : message);
        }

        const Envelope envelope = Envelope::decode(result.standardOutput);
        // GraphQL may send errors alongside partial data. Errors win, so an incomplete page is
        // never taken for a full one; an empty error list counts as none.
        if (envelope.errors && !envelope.errors->isEmpty()) {
            trace.write(u"page=%1 errors=%2"_s.arg(page).arg(envelope.errors->size()));
            throw ProviderError(joinedMessages(*envelope.errors));
        }
        if (!envelope.data)
            throw ProviderError(u"GitHub returned no pull-request data."_s);

        // A reference into `envelope`, which lives only for this round of the loop; the nodes and
        // the cursor are copied out before it ends.
        const Search& search = envelope.data->search;
        nodes.append(search.nodes);
        // A reply without a match count is logged as -1.
        trace.write(u"page=%1 duration=%2 bytes=%3 nodes=%4 matches=%5 next=%6"_s.arg(page)
                        .arg(durationText(pageStart))
                        .arg(result.standardOutput.size())
                        .arg(search.nodes.size())
                        .arg(search.issueCount.value_or(-1))
                        .arg(search.pageInfo.hasNextPage ? u"true"_s : u"false"_s));
        // Tested before the cursor, because the last page needs none.
        if (!search.pageInfo.hasNextPage)
            break;
        if (!search.pageInfo.endCursor)
            throw ProviderError(u"GitHub returned a page without a continuation cursor."_s);
        // With cursors A, B, A the third reply ends the call here, before the page after A is
        // requested again.
        if (seenCursors.contains(*search.pageInfo.endCursor))
            throw ProviderError(u"GitHub returned a continuation cursor it had already given."_s);
        seenCursors.insert(*search.pageInfo.endCursor);
        throwIfCancelled(stop);
        cursor = search.pageInfo.endCursor;
        ++page;
    }

    // The node list is passed by value but implicitly shared, so this copies no nodes and leaves
    // `nodes` usable below.
    const QHash<QString, qint64> rules =
        co_await loadBaseRules(nodes, executable, runner, ruleCache, stop);

    // Gathered for the trace line only. `page` is not advanced after the last page, so it equals
    // the number of pages read.
    QSet<QString> baseRefIDs;
    for (const Node& node : std::as_const(nodes)) {
        if (node.baseRef && node.baseRef->id)
            baseRefIDs.insert(*node.baseRef->id);
    }
    trace.write(u"total=%1 pages=%2 nodes=%3 uniqueBaseRefs=%4"_s.arg(durationText(searchStart))
                    .arg(page)
                    .arg(nodes.size())
                    .arg(baseRefIDs.size()));

    QList<PullRequest> pullRequests;
    for (const Node& node : std::as_const(nodes)) {
        std::optional<qint64> requiredReviews;
        if (node.baseRef) {
            const BaseRef& baseRef = *node.baseRef;
            // A count from the loaded rules goes before the one in the search reply: 2 there and 1
            // in the reply gives 2. A base branch without an id, or with no loaded count, falls
            // back to the reply.
            const auto known = baseRef.id ? rules.constFind(*baseRef.id) : rules.constEnd();
            requiredReviews = known != rules.constEnd() ? std::optional<qint64>(*known)
                                                        : baseRef.requiredApprovingReviewCount();
        }
        std::optional<PullRequest> pullRequest = makePullRequest(node, host, requiredReviews);
        // Results that lack a needed field, or whose own state is not open despite "is:open", are
        // dropped without failing the call.
        if (pullRequest && pullRequest->state() == PullRequestState::open)
            pullRequests.append(std::move(*pullRequest));
    }
    co_return pullRequests;
}

// Returns counts by base-branch id, from the cache where it has them and from gh for the rest. An
// id without a known count is absent from the result, which sends the caller to its fallback.
QCoro::Task<QHash<QString, qint64>>
GitHubProvider::loadBaseRules(QList<Node> nodes, QString executable,
                              std::shared_ptr<CommandRunning> runner,
                              std::shared_ptr<BaseRuleCache> ruleCache, std::stop_token stop) {
    // Many pull requests share a base branch; the set makes each id be asked for once.
    QSet<QString> distinct;
    for (const Node& node : std::as_const(nodes)) {
        if (node.baseRef && node.baseRef->id)
            distinct.insert(*node.baseRef->id);
    }
    if (distinct.isEmpty())
        co_return QHash<QString, qint64>();
    QStringList ids(distinct.cbegin(), distinct.cend());
    std::sort(ids.begin(), ids.end(), precedesInPlainOrder);

    BaseRuleCache::Lookup known = ruleCache->lookup(ids);
    // Only `counts` is moved out; `known.missing` is still read by the loop below.
    QHash<QString, qint64> counts = std::move(known.counts);

    for (qsizetype first = 0; first < known.missing.size(); first += rulesChunkSize) {
        throwIfCancelled(stop);
        // mid() stops at the end of the list, so the last chunk may be shorter.
        const QStringList chunk = known.missing.mid(first, rulesChunkSize);
        QStringList arguments{u"api"_s, u"graphql"_s, u"-f"_s, rulesDocument()};
        for (const QString& id : chunk) {
            arguments.append(u"-F"_s);
            // Repeated "ids[]=" fields are gathered by gh into one array variable.
            arguments.append(u"ids[]="_s + id);
        }
        const CommandResult result = co_await runner->run(executable, arguments, stop);
        if (result.status != 0)
            throw ProviderError(MessageText::fromOutput(result.standardError));

        const BaseRulesEnvelope envelope = BaseRulesEnvelope::decode(result.standardOutput);
        if (envelope.errors && !envelope.errors->isEmpty())
            throw ProviderError(joinedMessages(*envelope.errors));

        // Every id asked for starts without a count, so the cache is also told about those the
        // reply leaves out or returns as null.
        QHash<QString, std::optional<qint64>> chunkCounts;
        for (const QString& id : chunk)
            chunkCounts.insert(id, std::nullopt);
        if (envelope.data) {
            for (const std::optional<BaseRef>& ref : envelope.data->nodes) {
                // Entries are matched by their own id, not by their position in the reply.
                if (ref && ref->id)
                    chunkCounts.insert(*ref->id, ref->requiredApprovingReviewCount());
            }
        }
        // Stored chunk by chunk: if a later command fails, the call throws, but the counts already
        // fetched stay in the shared cache.
        ruleCache->store(chunkCounts);
        for (auto it = chunkCounts.constBegin(); it != chunkCounts.constEnd(); ++it) {
            // Tests for presence, not for a non-zero value: a count of 0 is kept.
            if (it.value())
                counts.insert(it.key(), *it.value());
        }
    }
    co_return counts;
}
