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

/// Fails as toObject() does, without copying the reader (and so counting a reference to
/// its document) when it is an object.
void expectObject(const JsonReader& json) {
    if (!json.isObject())
        json.toObject();
}

template <typename Record>
std::optional<Record> optionalRecord(const JsonReader& json, const QString& name) {
    const std::optional<JsonReader> member = json.optionalObject(name);
    if (!member)
        return std::nullopt;
    return Record::read(*member);
}

template <typename Record> QList<Record> requiredList(const JsonReader& json, const QString& name) {
    return json.requiredArray(name).mapElements(
        [](const JsonReader& item) { return Record::read(item); });
}

template <typename Failure> std::optional<QList<Failure>> optionalFailures(const JsonReader& json) {
    const std::optional<JsonReader> errors = json.optionalArray(u"errors"_s);
    if (!errors)
        return std::nullopt;
    return errors->mapElements([](const JsonReader& item) {
        expectObject(item);
        return Failure{item.requiredString(u"message"_s)};
    });
}

JsonReader parseObject(const QByteArray& json) {
    return JsonReader::parse(json).toObject();
}

} // namespace

Actor Actor::read(const JsonReader& json) {
    expectObject(json);
    return Actor{json.optionalString(u"login"_s), json.optionalString(u"name"_s)};
}

Repository Repository::read(const JsonReader& json) {
    expectObject(json);
    return Repository{json.requiredString(u"nameWithOwner"_s)};
}

RequiredReviewsRule RequiredReviewsRule::read(const JsonReader& json) {
    expectObject(json);
    return RequiredReviewsRule{json.optionalInteger(u"requiredApprovingReviewCount"_s)};
}

RepositoryRule RepositoryRule::read(const JsonReader& json) {
    expectObject(json);
    return RepositoryRule{optionalRecord<RequiredReviewsRule>(json, u"parameters"_s)};
}

RepositoryRules RepositoryRules::read(const JsonReader& json) {
    expectObject(json);
    return RepositoryRules{requiredList<RepositoryRule>(json, u"nodes"_s)};
}

BaseRef BaseRef::read(const JsonReader& json) {
    expectObject(json);
    BaseRef ref;
    ref.id = json.optionalString(u"id"_s);
    ref.refUpdateRule = optionalRecord<RequiredReviewsRule>(json, u"refUpdateRule"_s);
    ref.rules = optionalRecord<RepositoryRules>(json, u"rules"_s);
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

ReviewRequest ReviewRequest::read(const JsonReader& json) {
    expectObject(json);
    return ReviewRequest{optionalRecord<Actor>(json, u"requestedReviewer"_s)};
}

ReviewRequests ReviewRequests::read(const JsonReader& json) {
    expectObject(json);
    return ReviewRequests{requiredList<ReviewRequest>(json, u"nodes"_s)};
}

Review Review::read(const JsonReader& json) {
    expectObject(json);
    return Review{json.requiredString(u"state"_s), optionalRecord<Actor>(json, u"author"_s)};
}

Reviews Reviews::read(const JsonReader& json) {
    expectObject(json);
    return Reviews{requiredList<Review>(json, u"nodes"_s)};
}

CheckContext CheckContext::read(const JsonReader& json) {
    expectObject(json);
    CheckContext context;
    context.typeName = json.optionalString(u"__typename"_s);
    context.name = json.optionalString(u"name"_s);
    context.context = json.optionalString(u"context"_s);
    context.status = json.optionalString(u"status"_s);
    context.conclusion = json.optionalString(u"conclusion"_s);
    context.state = json.optionalString(u"state"_s);
    context.databaseId = json.optionalInteger(u"databaseId"_s);
    context.startedAt = json.optionalDateTime(u"startedAt"_s);
    context.completedAt = json.optionalDateTime(u"completedAt"_s);
    context.createdAt = json.optionalDateTime(u"createdAt"_s);
    if (const std::optional<JsonReader> suite = json.optionalObject(u"checkSuite"_s)) {
        CheckSuite checkSuite;
        if (const std::optional<JsonReader> app = suite->optionalObject(u"app"_s))
            checkSuite.app = App{app->requiredString(u"id"_s)};
        if (const std::optional<JsonReader> run = suite->optionalObject(u"workflowRun"_s)) {
            WorkflowRun workflowRun;
            workflowRun.databaseId = run->optionalInteger(u"databaseId"_s);
            workflowRun.runAttempt = run->requiredInteger(u"runAttempt"_s);
            if (const std::optional<JsonReader> file = run->optionalObject(u"file"_s))
                workflowRun.file = WorkflowFile{file->requiredString(u"path"_s)};
            checkSuite.workflowRun = workflowRun;
        }
        context.checkSuite = checkSuite;
    }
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

Contexts Contexts::read(const JsonReader& json) {
    expectObject(json);
    return Contexts{requiredList<CheckContext>(json, u"nodes"_s)};
}

Rollup Rollup::read(const JsonReader& json) {
    expectObject(json);
    return Rollup{Contexts::read(json.requiredObject(u"contexts"_s))};
}

Commit Commit::read(const JsonReader& json) {
    expectObject(json);
    return Commit{optionalRecord<Rollup>(json, u"statusCheckRollup"_s)};
}

CommitNode CommitNode::read(const JsonReader& json) {
    expectObject(json);
    return CommitNode{Commit::read(json.requiredObject(u"commit"_s))};
}

Commits Commits::read(const JsonReader& json) {
    expectObject(json);
    return Commits{requiredList<CommitNode>(json, u"nodes"_s)};
}

Node Node::read(const JsonReader& json) {
    expectObject(json);
    Node node;
    node.number = json.optionalInteger(u"number"_s);
    node.title = json.optionalString(u"title"_s);
    node.url = json.optionalUrl(u"url"_s);
    node.createdAt = json.optionalDateTime(u"createdAt"_s);
    node.updatedAt = json.optionalDateTime(u"updatedAt"_s);
    node.state = json.optionalString(u"state"_s);
    node.isDraft = json.optionalBool(u"isDraft"_s);
    node.mergeable = json.optionalString(u"mergeable"_s);
    node.baseRefName = json.optionalString(u"baseRefName"_s);
    node.headRefName = json.optionalString(u"headRefName"_s);
    node.author = optionalRecord<Actor>(json, u"author"_s);
    node.repository = optionalRecord<Repository>(json, u"repository"_s);
    node.baseRepository = optionalRecord<Repository>(json, u"baseRepository"_s);
    node.headRepository = optionalRecord<Repository>(json, u"headRepository"_s);
    node.baseRef = optionalRecord<BaseRef>(json, u"baseRef"_s);
    node.reviewRequests = optionalRecord<ReviewRequests>(json, u"reviewRequests"_s);
    node.latestReviews = optionalRecord<Reviews>(json, u"latestReviews"_s);
    node.commits = optionalRecord<Commits>(json, u"commits"_s);
    return node;
}

PageInfo PageInfo::read(const JsonReader& json) {
    expectObject(json);
    return PageInfo{json.requiredBool(u"hasNextPage"_s), json.optionalString(u"endCursor"_s)};
}

Search Search::read(const JsonReader& json) {
    expectObject(json);
    Search search;
    search.issueCount = json.optionalInteger(u"issueCount"_s);
    search.pageInfo = PageInfo::read(json.requiredObject(u"pageInfo"_s));
    search.nodes = requiredList<Node>(json, u"nodes"_s);
    return search;
}

Envelope Envelope::decode(const QByteArray& json) {
    const JsonReader root = parseObject(json);
    Envelope envelope;
    if (const std::optional<JsonReader> data = root.optionalObject(u"data"_s))
        envelope.data = Payload{Search::read(data->requiredObject(u"search"_s))};
    envelope.errors = optionalFailures<Failure>(root);
    return envelope;
}

BaseRulesEnvelope BaseRulesEnvelope::decode(const QByteArray& json) {
    const JsonReader root = parseObject(json);
    BaseRulesEnvelope envelope;
    if (const std::optional<JsonReader> data = root.optionalObject(u"data"_s)) {
        Payload payload;
        payload.nodes = data->requiredArray(u"nodes"_s)
                            .mapElements([](const JsonReader& item) -> std::optional<BaseRef> {
                                if (item.isAbsent())
                                    return std::nullopt;
                                return BaseRef::read(item);
                            });
        envelope.data = payload;
    }
    envelope.errors = optionalFailures<Failure>(root);
    return envelope;
}

APIRepository APIRepository::decode(const QByteArray& line) {
    const JsonReader json = parseObject(line);
    APIRepository repository;
    repository.repository = json.requiredString(u"repository"_s);
    repository.visibility = json.optionalString(u"visibility"_s);
    repository.language = json.optionalString(u"language"_s);
    repository.archived = json.requiredBool(u"archived"_s);
    repository.defaultBranch = json.optionalString(u"default_branch"_s);
    return repository;
}
