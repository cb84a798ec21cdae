#include "github_provider/GitHubReplyRecords.h"

#include "pull_request_model/JsonStreamReader.h"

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

template <typename Record> std::optional<Record> optionalRecord(JsonStreamReader& json) {
    if (json.skipNull())
        return std::nullopt;
    return Record::read(json);
}

template <typename Record> QList<Record> recordList(JsonStreamReader& json) {
    return json.readList([](JsonStreamReader& item) { return Record::read(item); });
}

/// Reads an object of which only the required member `name` counts, with `read()`; fails
/// as missing (`expected` what) when the object lacks it.
template <qsizetype size, typename Read>
auto requiredMemberOf(JsonStreamReader& json, const char (&name)[size], const char* expected,
                      Read read) -> decltype(read()) {
    std::optional<decltype(read())> value;
    json.readObject([&](QByteArrayView member) {
        if (isName(member, name))
            value = read();
    });
    if (!value)
        json.failMissing(QLatin1StringView(name, size - 1), expected);
    return std::move(*value);
}

/// Reads a record's one required list "nodes".
template <typename Record> QList<Record> nodesOf(JsonStreamReader& json) {
    return requiredMemberOf(json, "nodes", "an array", [&] { return recordList<Record>(json); });
}

template <typename Failure> QList<Failure> failures(JsonStreamReader& json) {
    return json.readList([](JsonStreamReader& item) {
        return Failure{
            requiredMemberOf(item, "message", "a string", [&] { return item.readString(); })};
    });
}

} // namespace

Actor Actor::read(JsonStreamReader& json) {
    Actor actor;
    json.readObject([&](QByteArrayView name) {
        if (isName(name, "login"))
            actor.login = json.readOptionalString();
        else if (isName(name, "name"))
            actor.name = json.readOptionalString();
    });
    return actor;
}

Repository Repository::read(JsonStreamReader& json) {
    return Repository{
        requiredMemberOf(json, "nameWithOwner", "a string", [&] { return json.readString(); })};
}

RequiredReviewsRule RequiredReviewsRule::read(JsonStreamReader& json) {
    RequiredReviewsRule rule;
    json.readObject([&](QByteArrayView name) {
        if (isName(name, "requiredApprovingReviewCount"))
            rule.requiredApprovingReviewCount = json.readOptionalInteger();
    });
    return rule;
}

RepositoryRule RepositoryRule::read(JsonStreamReader& json) {
    RepositoryRule rule;
    json.readObject([&](QByteArrayView name) {
        if (isName(name, "parameters"))
            rule.parameters = optionalRecord<RequiredReviewsRule>(json);
    });
    return rule;
}

RepositoryRules RepositoryRules::read(JsonStreamReader& json) {
    return RepositoryRules{nodesOf<RepositoryRule>(json)};
}

BaseRef BaseRef::read(JsonStreamReader& json) {
    BaseRef ref;
    json.readObject([&](QByteArrayView name) {
        if (isName(name, "id"))
            ref.id = json.readOptionalString();
        else if (isName(name, "refUpdateRule"))
            ref.refUpdateRule = optionalRecord<RequiredReviewsRule>(json);
        else if (isName(name, "rules"))
            ref.rules = optionalRecord<RepositoryRules>(json);
    });
    return ref;
}

std::optional<qint64> BaseRef::requiredApprovingReviewCount() const {
    std::optional<qint64> largest;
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

ReviewRequest ReviewRequest::read(JsonStreamReader& json) {
    ReviewRequest request;
    json.readObject([&](QByteArrayView name) {
        if (isName(name, "requestedReviewer"))
            request.requestedReviewer = optionalRecord<Actor>(json);
    });
    return request;
}

ReviewRequests ReviewRequests::read(JsonStreamReader& json) {
    return ReviewRequests{nodesOf<ReviewRequest>(json)};
}

Review Review::read(JsonStreamReader& json) {
    Review review;
    bool hasState = false;
    json.readObject([&](QByteArrayView name) {
        if (isName(name, "state")) {
            review.state = json.readString();
            hasState = true;
        } else if (isName(name, "author")) {
            review.author = optionalRecord<Actor>(json);
        }
    });
    if (!hasState)
        json.failMissing("state"_L1, "a string");
    return review;
}

Reviews Reviews::read(JsonStreamReader& json) {
    return Reviews{nodesOf<Review>(json)};
}

namespace {

CheckContext::WorkflowRun readWorkflowRun(JsonStreamReader& json) {
    CheckContext::WorkflowRun run;
    bool hasAttempt = false;
    json.readObject([&](QByteArrayView name) {
        if (isName(name, "databaseId")) {
            run.databaseId = json.readOptionalInteger();
        } else if (isName(name, "runAttempt")) {
            run.runAttempt = json.readInteger();
            hasAttempt = true;
        } else if (isName(name, "file")) {
            run.file = json.skipNull()
                           ? std::nullopt
                           : std::optional(CheckContext::WorkflowFile{requiredMemberOf(
                                 json, "path", "a string", [&] { return json.readString(); })});
        }
    });
    if (!hasAttempt)
        json.failMissing("runAttempt"_L1, "an integer");
    return run;
}

CheckContext::CheckSuite readCheckSuite(JsonStreamReader& json) {
    CheckContext::CheckSuite suite;
    json.readObject([&](QByteArrayView name) {
        if (isName(name, "app")) {
            suite.app = json.skipNull()
                            ? std::nullopt
                            : std::optional(CheckContext::App{requiredMemberOf(
                                  json, "id", "a string", [&] { return json.readString(); })});
        } else if (isName(name, "workflowRun")) {
            suite.workflowRun =
                json.skipNull() ? std::nullopt : std::optional(readWorkflowRun(json));
        }
    });
    return suite;
}

} // namespace

CheckContext CheckContext::read(JsonStreamReader& json) {
    CheckContext context;
    json.readObject([&](QByteArrayView name) {
        if (isName(name, "__typename"))
            context.typeName = json.readOptionalString();
        else if (isName(name, "name"))
            context.name = json.readOptionalString();
        else if (isName(name, "context"))
            context.context = json.readOptionalString();
        else if (isName(name, "status"))
            context.status = json.readOptionalString();
        else if (isName(name, "conclusion"))
            context.conclusion = json.readOptionalString();
        else if (isName(name, "state"))
            context.state = json.readOptionalString();
        else if (isName(name, "databaseId"))
            context.databaseId = json.readOptionalInteger();
        else if (isName(name, "startedAt"))
            context.startedAt = json.readOptionalDateTime();
        else if (isName(name, "completedAt"))
            context.completedAt = json.readOptionalDateTime();
        else if (isName(name, "createdAt"))
            context.createdAt = json.readOptionalDateTime();
        else if (isName(name, "checkSuite"))
            context.checkSuite =
                json.skipNull() ? std::nullopt : std::optional(readCheckSuite(json));
    });
    return context;
}

namespace {

std::optional<QDateTime> contextTime(const CheckContext& context) {
    if (context.startedAt)
        return context.startedAt;
    if (context.completedAt)
        return context.completedAt;
    return context.createdAt;
}

const CheckContext::WorkflowRun* workflowRunWithId(const CheckContext& context) {
    if (context.checkSuite && context.checkSuite->workflowRun &&
        context.checkSuite->workflowRun->databaseId)
        return &*context.checkSuite->workflowRun;
    return nullptr;
}

} // namespace

bool CheckContext::isNewer(const CheckContext& other) const {
    if (databaseId && other.databaseId && *databaseId != *other.databaseId)
        return *databaseId > *other.databaseId;

    const WorkflowRun* mine = workflowRunWithId(*this);
    const WorkflowRun* theirs = workflowRunWithId(other);
    if (mine && theirs) {
        if (*mine->databaseId != *theirs->databaseId)
            return *mine->databaseId > *theirs->databaseId;
        if (mine->runAttempt != theirs->runAttempt)
            return mine->runAttempt > theirs->runAttempt;
    }

    const std::optional<QDateTime> myTime = contextTime(*this);
    const std::optional<QDateTime> theirTime = contextTime(other);
    if (myTime && theirTime && *myTime != *theirTime)
        return *myTime > *theirTime;
    return false;
}

size_t qHash(const CheckContext::Identity& identity, size_t seed) noexcept {
    QtPrivate::QHashCombine combine;
    seed = combine(seed, identity.kind);
    seed = combine(seed, identity.name);
    seed = combine(seed, identity.appID.has_value());
    seed = combine(seed, identity.appID.value_or(QString()));
    seed = combine(seed, identity.workflowPath.has_value());
    seed = combine(seed, identity.workflowPath.value_or(QString()));
    return seed;
}

Contexts Contexts::read(JsonStreamReader& json) {
    return Contexts{nodesOf<CheckContext>(json)};
}

Rollup Rollup::read(JsonStreamReader& json) {
    return Rollup{
        requiredMemberOf(json, "contexts", "an object", [&] { return Contexts::read(json); })};
}

Commit Commit::read(JsonStreamReader& json) {
    Commit commit;
    json.readObject([&](QByteArrayView name) {
        if (isName(name, "statusCheckRollup"))
            commit.statusCheckRollup = optionalRecord<Rollup>(json);
    });
    return commit;
}

CommitNode CommitNode::read(JsonStreamReader& json) {
    return CommitNode{
        requiredMemberOf(json, "commit", "an object", [&] { return Commit::read(json); })};
}

Commits Commits::read(JsonStreamReader& json) {
    return Commits{nodesOf<CommitNode>(json)};
}

Node Node::read(JsonStreamReader& json) {
    Node node;
    json.readObject([&](QByteArrayView name) {
        if (isName(name, "number"))
            node.number = json.readOptionalInteger();
        else if (isName(name, "title"))
            node.title = json.readOptionalString();
        else if (isName(name, "url"))
            node.url = json.readOptionalUrl();
        else if (isName(name, "createdAt"))
            node.createdAt = json.readOptionalDateTime();
        else if (isName(name, "updatedAt"))
            node.updatedAt = json.readOptionalDateTime();
        else if (isName(name, "state"))
            node.state = json.readOptionalString();
        else if (isName(name, "isDraft"))
            node.isDraft = json.readOptionalBool();
        else if (isName(name, "mergeable"))
            node.mergeable = json.readOptionalString();
        else if (isName(name, "baseRefName"))
            node.baseRefName = json.readOptionalString();
        else if (isName(name, "headRefName"))
            node.headRefName = json.readOptionalString();
        else if (isName(name, "author"))
            node.author = optionalRecord<Actor>(json);
        else if (isName(name, "repository"))
            node.repository = optionalRecord<Repository>(json);
        else if (isName(name, "baseRepository"))
            node.baseRepository = optionalRecord<Repository>(json);
        else if (isName(name, "headRepository"))
            node.headRepository = optionalRecord<Repository>(json);
        else if (isName(name, "baseRef"))
            node.baseRef = optionalRecord<BaseRef>(json);
        else if (isName(name, "reviewRequests"))
            node.reviewRequests = optionalRecord<ReviewRequests>(json);
        else if (isName(name, "latestReviews"))
            node.latestReviews = optionalRecord<Reviews>(json);
        else if (isName(name, "commits"))
            node.commits = optionalRecord<Commits>(json);
    });
    return node;
}

PageInfo PageInfo::read(JsonStreamReader& json) {
    PageInfo info;
    bool hasNextPage = false;
    json.readObject([&](QByteArrayView name) {
        if (isName(name, "hasNextPage")) {
            info.hasNextPage = json.readBool();
            hasNextPage = true;
        } else if (isName(name, "endCursor")) {
            info.endCursor = json.readOptionalString();
        }
    });
    if (!hasNextPage)
        json.failMissing("hasNextPage"_L1, "a Boolean");
    return info;
}

Search Search::read(JsonStreamReader& json) {
    Search search;
    bool hasPageInfo = false;
    bool hasNodes = false;
    json.readObject([&](QByteArrayView name) {
        if (isName(name, "issueCount")) {
            search.issueCount = json.readOptionalInteger();
        } else if (isName(name, "pageInfo")) {
            search.pageInfo = PageInfo::read(json);
            hasPageInfo = true;
        } else if (isName(name, "nodes")) {
            // A page runs to megabytes: its pull requests may be read on several threads.
            search.nodes =
                json.readLargeList([](JsonStreamReader& item) { return Node::read(item); });
            hasNodes = true;
        }
    });
    if (!hasPageInfo)
        json.failMissing("pageInfo"_L1, "an object");
    if (!hasNodes)
        json.failMissing("nodes"_L1, "an array");
    return search;
}

Envelope Envelope::decode(const QByteArray& json) {
    return JsonStreamReader::decode(json, [](JsonStreamReader& reader) {
        Envelope envelope;
        reader.readObject([&](QByteArrayView name) {
            if (isName(name, "data")) {
                envelope.data = reader.skipNull() ? std::nullopt
                                                  : std::optional(Payload{requiredMemberOf(
                                                        reader, "search", "an object",
                                                        [&] { return Search::read(reader); })});
            } else if (isName(name, "errors")) {
                envelope.errors =
                    reader.skipNull() ? std::nullopt : std::optional(failures<Failure>(reader));
            }
        });
        return envelope;
    });
}

BaseRulesEnvelope BaseRulesEnvelope::decode(const QByteArray& json) {
    return JsonStreamReader::decode(json, [](JsonStreamReader& reader) {
        BaseRulesEnvelope envelope;
        reader.readObject([&](QByteArrayView name) {
            if (isName(name, "data")) {
                // A null element is an id that names nothing.
                const auto nodes = [&] {
                    return reader.readList(
                        [](JsonStreamReader& item) { return optionalRecord<BaseRef>(item); });
                };
                envelope.data = reader.skipNull() ? std::nullopt
                                                  : std::optional(Payload{requiredMemberOf(
                                                        reader, "nodes", "an array", nodes)});
            } else if (isName(name, "errors")) {
                envelope.errors =
                    reader.skipNull() ? std::nullopt : std::optional(failures<Failure>(reader));
            }
        });
        return envelope;
    });
}

APIRepository APIRepository::decode(const QByteArray& line) {
    return JsonStreamReader::decode(line, [](JsonStreamReader& json) {
        APIRepository repository;
        bool hasRepository = false;
        bool hasArchived = false;
        json.readObject([&](QByteArrayView name) {
            if (isName(name, "repository")) {
                repository.repository = json.readString();
                hasRepository = true;
            } else if (isName(name, "visibility")) {
                repository.visibility = json.readOptionalString();
            } else if (isName(name, "language")) {
                repository.language = json.readOptionalString();
            } else if (isName(name, "archived")) {
                repository.archived = json.readBool();
                hasArchived = true;
            } else if (isName(name, "default_branch")) {
                repository.defaultBranch = json.readOptionalString();
            }
        });
        if (!hasRepository)
            json.failMissing("repository"_L1, "a string");
        if (!hasArchived)
            json.failMissing("archived"_L1, "a Boolean");
        return repository;
    });
}
