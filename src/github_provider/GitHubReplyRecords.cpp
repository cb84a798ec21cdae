/*
 * Turns JSON replies into the typed records that the rest of the provider works on. Three decode
 * functions are the entry points: each parses the bytes into a JsonReader and hands nested values
 * down to the read functions, which fill a record in one pass over an object's members. Small
 * templates at the top set the policy for absent values, required members and lists, so a record
 * states its strictness by the helper it uses. Failure leaves through failMissing or a conversion,
 * so no half-filled record is returned. A few functions work on finished records instead: they
 * pick the largest review count, tell which of two check contexts is newer, and hash a context's
 * identity.
 */
#include "github_provider/GitHubReplyRecords.h"

#include "pull_request_model/JsonDecoding.h"

#include <QHashFunctions>

#include <algorithm>

using namespace Qt::StringLiterals;

using Actor = GitHubProvider::Actor;
using APIRepository = GitHubProvider::APIRepository;
using BaseRef = GitHubProvider::BaseRef;
using BaseRulesEnvelope = GitHubProvider::BaseRulesEnvelope;
using CheckContext = GitHubProvider::CheckContext;
using Commit = GitHubProvider::Commit;
using CommitNode = GitHubProvider::CommitNode;
using Commits = GitHubProvider::Commits;
using Contexts = GitHubProvider::Contexts;
using Envelope = GitHubProvider::Envelope;
using Node = GitHubProvider::Node;
using PageInfo = GitHubProvider::PageInfo;
using Repository = GitHubProvider::Repository;
using RepositoryRule = GitHubProvider::RepositoryRule;
using RepositoryRules = GitHubProvider::RepositoryRules;
using RequiredReviewsRule = GitHubProvider::RequiredReviewsRule;
using Review = GitHubProvider::Review;
using ReviewRequest = GitHubProvider::ReviewRequest;
using ReviewRequests = GitHubProvider::ReviewRequests;
using Reviews = GitHubProvider::Reviews;
using Rollup = GitHubProvider::Rollup;
using Search = GitHubProvider::Search;

namespace {

/// `read(json)`, or no value for an absent value or a JSON null.
template <typename Read>
auto optionalOf(const JsonReader& json, Read read) -> std::optional<decltype(read(json))> {
    // The test comes before the read because `read` may insist on members that a null cannot have.
    // A value that is present but malformed still fails inside `read`; it does not turn into an
    // absent one.
    if (json.isAbsent())
        return std::nullopt;
    return read(json);
}

// Gives a record's own `read` the null handling of optionalOf, for record types that have a static
// `read`.
template <typename Record> std::optional<Record> optionalRecord(const JsonReader& json) {
    return optionalOf(json, Record::read);
}

// Elements go straight to the record's `read`, so a null element gets no special treatment here.
// Where null elements are legitimate, map with optionalRecord instead, as
// BaseRulesEnvelope::decode does.
template <typename Record> QList<Record> recordList(const JsonReader& json) {
    return json.mapElements([](const JsonReader& item) { return Record::read(item); });
}

/// Reads an object of which only the required member `name` counts, with `read(value)`;
/// fails as missing (`expected` what) when the object lacks it.
template <qsizetype size, typename Read>
auto requiredMemberOf(const JsonReader& json, const char (&name)[size], const char* expected,
                      Read read) -> decltype(read(json)) {
    // Held as an optional so that a missing member stays distinct from one whose value is empty,
    // such as an empty list. If the name is visited twice, the later value replaces the earlier.
    std::optional<decltype(read(json))> value;
    json.forEachMember([&](QByteArrayView member, const JsonReader& content) {
        if (isName(member, name))
            value = read(content);
    });
    // The dereference that follows relies on failMissing throwing. `size - 1` leaves out the
    // literal's terminating NUL: "message" is an array of 8 characters and is reported as 7.
    if (!value)
        json.failMissing(QString::fromLatin1(name, size - 1), expected);
    return std::move(*value);
}

// A named function to pass as `read`. The member toString also accepts a table of known words, as
// Review::read shows, so this picks the form without one.
QString stringOf(const JsonReader& json) {
    return json.toString();
}

/// Reads a record's one required list "nodes".
template <typename Record> QList<Record> nodesOf(const JsonReader& json) {
    // An empty array satisfies the requirement and gives an empty list; a missing "nodes" fails.
    return requiredMemberOf(json, "nodes", "an array", recordList<Record>);
}

// A template because Envelope and BaseRulesEnvelope each declare their own Failure type. An error
// entry without a "message" fails the decoding of the whole reply.
template <typename Failure> QList<Failure> failures(const JsonReader& json) {
    return json.mapElements([](const JsonReader& item) {
        return Failure{requiredMemberOf(item, "message", "a string", stringOf)};
    });
}

// GitHub's words for the members that take one, as the records keep them: read through these,
// the texts that recur in every context and review are shared static strings.
const QString typeNames[] = {u"CheckRun"_s, u"StatusContext"_s};
const QString checkStatuses[] = {u"COMPLETED"_s, u"IN_PROGRESS"_s, u"QUEUED"_s,
                                 u"WAITING"_s,   u"PENDING"_s,     u"REQUESTED"_s};
// Kept apart from the check statuses because "status" and "conclusion" are separate members of a
// context, each read against its own table.
const QString conclusions[] = {u"SUCCESS"_s, u"FAILURE"_s,         u"NEUTRAL"_s,
                               u"SKIPPED"_s, u"CANCELLED"_s,       u"TIMED_OUT"_s,
                               u"STALE"_s,   u"ACTION_REQUIRED"_s, u"STARTUP_FAILURE"_s};
// Three records read a member called "state", each with its own table: this one for a check
// context, reviewStates for a review and pullRequestStates for a search node. Some words recur
// between the tables, so the table must match the record.
const QString statusStates[] = {u"SUCCESS"_s, u"PENDING"_s, u"FAILURE"_s, u"ERROR"_s,
                                u"EXPECTED"_s};
const QString reviewStates[] = {u"APPROVED"_s, u"COMMENTED"_s, u"CHANGES_REQUESTED"_s,
                                u"DISMISSED"_s, u"PENDING"_s};
const QString pullRequestStates[] = {u"OPEN"_s, u"MERGED"_s, u"CLOSED"_s};
const QString mergeableStates[] = {u"MERGEABLE"_s, u"CONFLICTING"_s, u"UNKNOWN"_s};

} // namespace

Actor Actor::read(const JsonReader& json) {
    // Neither member is required. An object with neither gives an Actor with both fields absent,
    // which is still different from an absent Actor in the record that holds it.
    Actor actor;
    json.forEachMember([&](QByteArrayView name, const JsonReader& value) {
        if (isName(name, "login"))
            actor.login = value.toOptionalString();
        else if (isName(name, "name"))
            actor.name = value.toOptionalString();
    });
    return actor;
}

Repository Repository::read(const JsonReader& json) {
    return Repository{requiredMemberOf(json, "nameWithOwner", "a string", stringOf)};
}

RequiredReviewsRule RequiredReviewsRule::read(const JsonReader& json) {
    // Parameters without a count give a rule that is present but carries no number;
    // BaseRef::requiredApprovingReviewCount skips such a rule.
    RequiredReviewsRule rule;
    json.forEachMember([&](QByteArrayView name, const JsonReader& value) {
        if (isName(name, "requiredApprovingReviewCount"))
            rule.requiredApprovingReviewCount = value.toOptionalInteger();
    });
    return rule;
}

RepositoryRule RepositoryRule::read(const JsonReader& json) {
    RepositoryRule rule;
    json.forEachMember([&](QByteArrayView name, const JsonReader& value) {
        if (isName(name, "parameters"))
            rule.parameters = optionalRecord<RequiredReviewsRule>(value);
    });
    return rule;
}

RepositoryRules RepositoryRules::read(const JsonReader& json) {
    return RepositoryRules{nodesOf<RepositoryRule>(json)};
}

BaseRef BaseRef::read(const JsonReader& json) {
    BaseRef ref;
    json.forEachMember([&](QByteArrayView name, const JsonReader& value) {
        if (isName(name, "id"))
            ref.id = value.toOptionalString();
        else if (isName(name, "refUpdateRule"))
            ref.refUpdateRule = optionalRecord<RequiredReviewsRule>(value);
        else if (isName(name, "rules"))
            ref.rules = optionalRecord<RepositoryRules>(value);
    });
    return ref;
}

// Folds the counts of both rule sources into one maximum. With 1 in `refUpdateRule` and repository
// rules carrying none, 2 and 0, `largest` goes from absent to 1, stays 1, becomes 2 and stays 2.
std::optional<qint64> BaseRef::requiredApprovingReviewCount() const {
    std::optional<qint64> largest;
    // value_or seeds the comparison with the rule's own count, so a first count of 0 makes the
    // result 0 rather than leaving it absent. Starting from a plain 0 would lose that difference.
    const auto consider = [&largest](const std::optional<RequiredReviewsRule>& rule) {
        if (rule && rule->requiredApprovingReviewCount)
            largest = std::max(largest.value_or(*rule->requiredApprovingReviewCount),
                               *rule->requiredApprovingReviewCount);
    };
    consider(refUpdateRule);
    if (rules) {
        for (const RepositoryRule& rule : rules->nodes)
            consider(rule.parameters);
    }
    return largest;
}

ReviewRequest ReviewRequest::read(const JsonReader& json) {
    ReviewRequest request;
    json.forEachMember([&](QByteArrayView name, const JsonReader& value) {
        if (isName(name, "requestedReviewer"))
            request.requestedReviewer = optionalRecord<Actor>(value);
    });
    return request;
}

ReviewRequests ReviewRequests::read(const JsonReader& json) {
    return ReviewRequests{nodesOf<ReviewRequest>(json)};
}

Review Review::read(const JsonReader& json) {
    Review review;
    // `state` is a plain string, so an empty one could not show whether the member was there; the
    // flag records that it was seen.
    bool hasState = false;
    json.forEachMember([&](QByteArrayView name, const JsonReader& value) {
        if (isName(name, "state")) {
            review.state = value.toString(reviewStates);
            hasState = true;
        } else if (isName(name, "author")) {
            review.author = optionalRecord<Actor>(value);
        }
    });
    // Checked after the pass because members may come in any order. The author has no such check:
    // a review without one is accepted.
    if (!hasState)
        json.failMissing(u"state", "a string");
    return review;
}

Reviews Reviews::read(const JsonReader& json) {
    return Reviews{nodesOf<Review>(json)};
}

namespace {

// The types nested in CheckContext declare no static `read`, so they are read by free functions
// passed to optionalOf, not through optionalRecord.
CheckContext::WorkflowFile readWorkflowFile(const JsonReader& json) {
    return CheckContext::WorkflowFile{requiredMemberOf(json, "path", "a string", stringOf)};
}

// An absent app is accepted by readCheckSuite, but an app object that lacks its id fails the
// reply.
CheckContext::App readApp(const JsonReader& json) {
    return CheckContext::App{requiredMemberOf(json, "id", "a string", stringOf)};
}

CheckContext::WorkflowRun readWorkflowRun(const JsonReader& json) {
    CheckContext::WorkflowRun run;
    // `runAttempt` starts at 0, which a reply could also contain, so presence is tracked apart
    // from the value.
    bool hasAttempt = false;
    json.forEachMember([&](QByteArrayView name, const JsonReader& value) {
        if (isName(name, "databaseId")) {
            run.databaseId = value.toOptionalInteger();
        } else if (isName(name, "runAttempt")) {
            run.runAttempt = value.toInteger();
            hasAttempt = true;
        } else if (isName(name, "file")) {
            run.file = optionalOf(value, readWorkflowFile);
        }
    });
    if (!hasAttempt)
        json.failMissing(u"runAttempt", "an integer");
    return run;
}

CheckContext::CheckSuite readCheckSuite(const JsonReader& json) {
    CheckContext::CheckSuite suite;
    json.forEachMember([&](QByteArrayView name, const JsonReader& value) {
        if (isName(name, "app"))
            suite.app = optionalOf(value, readApp);
        else if (isName(name, "workflowRun"))
            suite.workflowRun = optionalOf(value, readWorkflowRun);
    });
    return suite;
}

} // namespace

CheckContext CheckContext::read(const JsonReader& json) {
    // Check runs and commit statuses share this one flat record. Members are stored without regard
    // to `typeName`, so their order in the object does not matter and no combination is rejected
    // here.
    CheckContext context;
    json.forEachMember([&](QByteArrayView name, const JsonReader& value) {
        if (isName(name, "__typename"))
            context.typeName = value.toOptionalString(typeNames);
        else if (isName(name, "name"))
            context.name = value.toOptionalString();
        else if (isName(name, "context"))
            context.context = value.toOptionalString();
        else if (isName(name, "status"))
            context.status = value.toOptionalString(checkStatuses);
        else if (isName(name, "conclusion"))
            context.conclusion = value.toOptionalString(conclusions);
        else if (isName(name, "state"))
            context.state = value.toOptionalString(statusStates);
        else if (isName(name, "databaseId"))
            context.databaseId = value.toOptionalInteger();
        else if (isName(name, "startedAt"))
            context.startedAt = value.toOptionalDateTime();
        else if (isName(name, "completedAt"))
            context.completedAt = value.toOptionalDateTime();
        else if (isName(name, "createdAt"))
            context.createdAt = value.toOptionalDateTime();
        else if (isName(name, "checkSuite"))
            context.checkSuite = optionalOf(value, readCheckSuite);
    });
    return context;
}

namespace {

// The first time present wins, in this order. A run started at 10:00 and completed at 10:05 counts
// as 10:00; a context with just a creation time uses that.
std::optional<QDateTime> contextTime(const CheckContext& context) {
    if (context.startedAt)
        return context.startedAt;
    if (context.completedAt)
        return context.completedAt;
    return context.createdAt;
}

// A non-null result guarantees that `databaseId` holds a value, which isNewer relies on when it
// dereferences it. The pointer leads into `context`, so it is valid only while that object lives
// unchanged.
const CheckContext::WorkflowRun* workflowRunWithId(const CheckContext& context) {
    if (context.checkSuite && context.checkSuite->workflowRun &&
        context.checkSuite->workflowRun->databaseId)
        return &*context.checkSuite->workflowRun;
    return nullptr;
}

} // namespace

bool CheckContext::isNewer(const CheckContext& other) const {
    // Equal ids decide nothing here and fall through to the later criteria, as does an id missing
    // on either side.
    if (databaseId && other.databaseId && *databaseId != *other.databaseId)
        return *databaseId > *other.databaseId;

    const WorkflowRun* mine = workflowRunWithId(*this);
    const WorkflowRun* theirs = workflowRunWithId(other);
    // Both sides need a workflow run with an id; if one lacks it, the comparison moves on to the
    // times.
    if (mine && theirs) {
        // The run id outranks the attempt: run 900 at attempt 1 is newer than run 800 at attempt
        // 3. Attempts are compared within the same run, where attempt 2 beats attempt 1.
        if (*mine->databaseId != *theirs->databaseId)
            return *mine->databaseId > *theirs->databaseId;
        if (mine->runAttempt != theirs->runAttempt)
            return mine->runAttempt > theirs->runAttempt;
    }

    const std::optional<QDateTime> myTime = contextTime(*this);
    const std::optional<QDateTime> theirTime = contextTime(other);
    if (myTime && theirTime && *myTime != *theirTime)
        return *myTime > *theirTime;
    // A tie is false in both directions, so a context is not newer than itself and a caller cannot
    // read false as "older".
    return false;
}

// Covers the same four fields as Identity's equality, so equal identities hash alike, as QHash
// requires. A field that is dropped from the equality must be dropped here too.
size_t qHash(const CheckContext::Identity& identity, size_t seed) noexcept {
    QtPrivate::QHashCombine combine;
    seed = combine(seed, identity.kind);
    seed = combine(seed, identity.name);
    // Presence is hashed separately because an absent id and an empty one compare unequal, while
    // value_or turns both into an empty string. The workflow path is treated the same way.
    seed = combine(seed, identity.appID.has_value());
    seed = combine(seed, identity.appID.value_or(QString()));
    seed = combine(seed, identity.workflowPath.has_value());
    seed = combine(seed, identity.workflowPath.value_or(QString()));
    return seed;
}

Contexts Contexts::read(const JsonReader& json) {
    return Contexts{nodesOf<CheckContext>(json)};
}

Rollup Rollup::read(const JsonReader& json) {
    // A rollup must have its contexts; a commit without checks is expressed one level up, by an
    // absent `statusCheckRollup`.
    return Rollup{requiredMemberOf(json, "contexts", "an object", Contexts::read)};
}

Commit Commit::read(const JsonReader& json) {
    Commit commit;
    json.forEachMember([&](QByteArrayView name, const JsonReader& value) {
        if (isName(name, "statusCheckRollup"))
            commit.statusCheckRollup = optionalRecord<Rollup>(value);
    });
    return commit;
}

CommitNode CommitNode::read(const JsonReader& json) {
    // The commit object is required, but an empty one is enough, since Commit::read demands no
    // member.
    return CommitNode{requiredMemberOf(json, "commit", "an object", Commit::read)};
}

Commits Commits::read(const JsonReader& json) {
    return Commits{nodesOf<CommitNode>(json)};
}

Node Node::read(const JsonReader& json) {
    // Nothing is demanded at this level, so an empty object gives a node with all fields absent.
    // Nested records keep their own demands: a "repository" object without "nameWithOwner" still
    // fails the whole reply.
    Node node;
    json.forEachMember([&](QByteArrayView name, const JsonReader& value) {
        if (isName(name, "number"))
            node.number = value.toOptionalInteger();
        else if (isName(name, "title"))
            node.title = value.toOptionalString();
        else if (isName(name, "url"))
            node.url = value.toOptionalUrl();
        else if (isName(name, "createdAt"))
            node.createdAt = value.toOptionalDateTime();
        else if (isName(name, "updatedAt"))
            node.updatedAt = value.toOptionalDateTime();
        else if (isName(name, "state"))
            node.state = value.toOptionalString(pullRequestStates);
        else if (isName(name, "isDraft"))
            node.isDraft = value.toOptionalBool();
        else if (isName(name, "mergeable"))
            node.mergeable = value.toOptionalString(mergeableStates);
        else if (isName(name, "baseRefName"))
            node.baseRefName = value.toOptionalString();
        else if (isName(name, "headRefName"))
            node.headRefName = value.toOptionalString();
        else if (isName(name, "author"))
            node.author = optionalRecord<Actor>(value);
        else if (isName(name, "repository"))
            node.repository = optionalRecord<Repository>(value);
        else if (isName(name, "baseRepository"))
            node.baseRepository = optionalRecord<Repository>(value);
        else if (isName(name, "headRepository"))
            node.headRepository = optionalRecord<Repository>(value);
        else if (isName(name, "baseRef"))
            node.baseRef = optionalRecord<BaseRef>(value);
        else if (isName(name, "reviewRequests"))
            node.reviewRequests = optionalRecord<ReviewRequests>(value);
        else if (isName(name, "latestReviews"))
            node.latestReviews = optionalRecord<Reviews>(value);
        else if (isName(name, "commits"))
            node.commits = optionalRecord<Commits>(value);
    });
    return node;
}

PageInfo PageInfo::read(const JsonReader& json) {
    PageInfo info;
    // Despite its name, this local says whether the member was seen, not what it said. A last page
    // with `false` sets `info.hasNextPage` to false and this flag to true.
    bool hasNextPage = false;
    json.forEachMember([&](QByteArrayView name, const JsonReader& value) {
        if (isName(name, "hasNextPage")) {
            info.hasNextPage = value.toBool();
            hasNextPage = true;
        } else if (isName(name, "endCursor")) {
            info.endCursor = value.toOptionalString();
        }
    });
    if (!hasNextPage)
        json.failMissing(u"hasNextPage", "a Boolean");
    return info;
}

Search Search::read(const JsonReader& json) {
    Search search;
    bool hasPageInfo = false;
    // An empty list is a valid search result, so emptiness cannot stand for a missing member.
    bool hasNodes = false;
    json.forEachMember([&](QByteArrayView name, const JsonReader& value) {
        if (isName(name, "issueCount")) {
            search.issueCount = value.toOptionalInteger();
        } else if (isName(name, "pageInfo")) {
            search.pageInfo = PageInfo::read(value);
            hasPageInfo = true;
        } else if (isName(name, "nodes")) {
            search.nodes = recordList<Node>(value);
            hasNodes = true;
        }
    });
    // When both members are missing, the error names "pageInfo", because this check throws first.
    if (!hasPageInfo)
        json.failMissing(u"pageInfo", "an object");
    if (!hasNodes)
        json.failMissing(u"nodes", "an array");
    return search;
}

Envelope Envelope::decode(const QByteArray& json) {
    const JsonReader root = JsonReader::parse(json);
    Envelope envelope;
    root.forEachMember([&](QByteArrayView name, const JsonReader& value) {
        if (isName(name, "data")) {
            // A null "data" becomes an absent payload, but a "data" object without "search" fails.
            // Neither "data" nor "errors" is required, so `{}` decodes to an envelope with both
            // absent, and a reply carrying both keeps both.
            envelope.data = optionalOf(value, [](const JsonReader& data) {
                return Payload{requiredMemberOf(data, "search", "an object", Search::read)};
            });
        } else if (isName(name, "errors")) {
            // A null gives an absent list, while an empty array gives a list that is present and
            // empty; callers should test the contents, not just presence.
            envelope.errors = optionalOf(value, failures<Failure>);
        }
    });
    return envelope;
}

BaseRulesEnvelope BaseRulesEnvelope::decode(const QByteArray& json) {
    const JsonReader root = JsonReader::parse(json);
    BaseRulesEnvelope envelope;
    root.forEachMember([&](QByteArrayView name, const JsonReader& value) {
        if (isName(name, "data")) {
            // A null element is an id that names nothing.
            const auto nodes = [](const JsonReader& list) {
                // optionalRecord turns a null element into an empty optional, where recordList
                // would pass it to BaseRef::read.
                return list.mapElements(optionalRecord<BaseRef>);
            };
            // Capturing `nodes` by reference is enough because optionalOf calls the lambda before
            // it returns.
            envelope.data = optionalOf(value, [&nodes](const JsonReader& data) {
                return Payload{requiredMemberOf(data, "nodes", "an array", nodes)};
            });
        } else if (isName(name, "errors")) {
            envelope.errors = optionalOf(value, failures<Failure>);
        }
    });
    return envelope;
}

APIRepository APIRepository::decode(const QByteArray& line) {
    const JsonReader root = JsonReader::parse(line);
    APIRepository repository;
    // The flags tell a missing member from a default: `archived` starts as false, which is also an
    // ordinary answer, and treating a missing member as false would report the repository as not
    // archived.
    bool hasRepository = false;
    bool hasArchived = false;
    root.forEachMember([&](QByteArrayView name, const JsonReader& value) {
        if (isName(name, "repository")) {
            repository.repository = value.toString();
            hasRepository = true;
        } else if (isName(name, "visibility")) {
            repository.visibility = value.toOptionalString();
        } else if (isName(name, "language")) {
            repository.language = value.toOptionalString();
        } else if (isName(name, "archived")) {
            repository.archived = value.toBool();
            hasArchived = true;
        } else if (isName(name, "default_branch")) {
            repository.defaultBranch = value.toOptionalString();
        }
    });
    // These run after the whole object has been read, so a wrongly typed member is reported ahead
    // of a missing one. The other three members may be absent or null.
    if (!hasRepository)
        root.failMissing(u"repository", "a string");
    if (!hasArchived)
        root.failMissing(u"archived", "a Boolean");
    return repository;
}
