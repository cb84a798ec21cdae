#pragma once

#include "github_provider/GitHubProvider.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <QUrl>

#include <cstddef>
#include <optional>

class JsonReader;

// The records of gh's JSON replies, read strictly by member name: a required member must be
// present and not null, an optional one reads absent or null as absent, a value of the wrong
// type fails the whole reply (with DecodingError naming the member), and members a record
// does not name are ignored. Each `read` reads one record from the reader's value, taking its
// members in one pass.
//
// The records hold only Qt's implicitly shared values, plain numbers and std::optional of
// them, none of which points into itself, so that a list of them grows by moving its memory
// (Q_RELOCATABLE_TYPE).

/// A user (login) or, as a requested reviewer, a team (name); any other kind has neither.
struct GitHubProvider::Actor {
    std::optional<QString> login;
    std::optional<QString> name;

    static Actor read(const JsonReader& json);
    friend bool operator==(const Actor&, const Actor&) = default;
};
Q_DECLARE_TYPEINFO(GitHubProvider::Actor, Q_RELOCATABLE_TYPE);

struct GitHubProvider::Repository {
    QString nameWithOwner;

    static Repository read(const JsonReader& json);
    friend bool operator==(const Repository&, const Repository&) = default;
};

/// The value of "refUpdateRule" and of a repository rule's "parameters".
struct GitHubProvider::RequiredReviewsRule {
    std::optional<qint64> requiredApprovingReviewCount;

    static RequiredReviewsRule read(const JsonReader& json);
    friend bool operator==(const RequiredReviewsRule&, const RequiredReviewsRule&) = default;
};

struct GitHubProvider::RepositoryRule {
    std::optional<RequiredReviewsRule> parameters;

    static RepositoryRule read(const JsonReader& json);
    friend bool operator==(const RepositoryRule&, const RepositoryRule&) = default;
};
Q_DECLARE_TYPEINFO(GitHubProvider::RepositoryRule, Q_RELOCATABLE_TYPE);

struct GitHubProvider::RepositoryRules {
    QList<RepositoryRule> nodes;

    static RepositoryRules read(const JsonReader& json);
    friend bool operator==(const RepositoryRules&, const RepositoryRules&) = default;
};

/// A branch as a GitHub object. A search reply carries only its id; the rules reply fills
/// the two rule members.
struct GitHubProvider::BaseRef {
    std::optional<QString> id;
    std::optional<RequiredReviewsRule> refUpdateRule;
    std::optional<RepositoryRules> rules;

    /// The largest count among the protection rule's and the repository rules' (0 is a
    /// count like any other); absent when none of them carries one.
    std::optional<qint64> requiredApprovingReviewCount() const;

    static BaseRef read(const JsonReader& json);
    friend bool operator==(const BaseRef&, const BaseRef&) = default;
};
Q_DECLARE_TYPEINFO(GitHubProvider::BaseRef, Q_RELOCATABLE_TYPE);

struct GitHubProvider::ReviewRequest {
    std::optional<Actor> requestedReviewer;

    static ReviewRequest read(const JsonReader& json);
    friend bool operator==(const ReviewRequest&, const ReviewRequest&) = default;
};
Q_DECLARE_TYPEINFO(GitHubProvider::ReviewRequest, Q_RELOCATABLE_TYPE);

struct GitHubProvider::ReviewRequests {
    QList<ReviewRequest> nodes;

    static ReviewRequests read(const JsonReader& json);
    friend bool operator==(const ReviewRequests&, const ReviewRequests&) = default;
};

struct GitHubProvider::Review {
    QString state;
    std::optional<Actor> author;

    static Review read(const JsonReader& json);
    friend bool operator==(const Review&, const Review&) = default;
};
Q_DECLARE_TYPEINFO(GitHubProvider::Review, Q_RELOCATABLE_TYPE);

struct GitHubProvider::Reviews {
    QList<Review> nodes;

    static Reviews read(const JsonReader& json);
    friend bool operator==(const Reviews&, const Reviews&) = default;
};

/// One status context of a commit's rollup: a check run or a commit status.
struct GitHubProvider::CheckContext {
    struct App {
        QString id;
        friend bool operator==(const App&, const App&) = default;
    };
    struct WorkflowFile {
        QString path;
        friend bool operator==(const WorkflowFile&, const WorkflowFile&) = default;
    };
    struct WorkflowRun {
        std::optional<qint64> databaseId;
        qint64 runAttempt = 0;
        std::optional<WorkflowFile> file;
        friend bool operator==(const WorkflowRun&, const WorkflowRun&) = default;
    };
    struct CheckSuite {
        std::optional<App> app;
        std::optional<WorkflowRun> workflowRun;
        friend bool operator==(const CheckSuite&, const CheckSuite&) = default;
    };

    /// What makes two contexts runs of the same check. An absent field equals only an
    /// absent field.
    struct Identity {
        QString kind;
        QString name;
        std::optional<QString> appID;
        std::optional<QString> workflowPath;

        friend bool operator==(const Identity&, const Identity&) = default;
    };

    /// The JSON member "__typename" ("CheckRun" or "StatusContext").
    std::optional<QString> typeName;
    std::optional<QString> name;
    std::optional<QString> context;
    std::optional<QString> status;
    std::optional<QString> conclusion;
    std::optional<QString> state;
    std::optional<qint64> databaseId;
    std::optional<QDateTime> startedAt;
    std::optional<QDateTime> completedAt;
    std::optional<QDateTime> createdAt;
    std::optional<CheckSuite> checkSuite;

    /// A check run with a name or a commit status with a context has one; anything else
    /// (no or another typename, no name) has none and is never merged with another.
    std::optional<Identity> identity() const;

    /// Whether this is a newer run than `other`: by the runs' database ids when both have
    /// different ones, then by workflow run id and attempt, then by time (started, else
    /// completed, else created); false when nothing decides.
    bool isNewer(const CheckContext& other) const;

    static CheckContext read(const JsonReader& json);
    friend bool operator==(const CheckContext&, const CheckContext&) = default;
};
Q_DECLARE_TYPEINFO(GitHubProvider::CheckContext, Q_RELOCATABLE_TYPE);

size_t qHash(const GitHubProvider::CheckContext::Identity& identity, size_t seed = 0) noexcept;

struct GitHubProvider::Contexts {
    QList<CheckContext> nodes;

    static Contexts read(const JsonReader& json);
    friend bool operator==(const Contexts&, const Contexts&) = default;
};

struct GitHubProvider::Rollup {
    Contexts contexts;

    static Rollup read(const JsonReader& json);
    friend bool operator==(const Rollup&, const Rollup&) = default;
};

struct GitHubProvider::Commit {
    std::optional<Rollup> statusCheckRollup;

    static Commit read(const JsonReader& json);
    friend bool operator==(const Commit&, const Commit&) = default;
};

struct GitHubProvider::CommitNode {
    Commit commit;

    static CommitNode read(const JsonReader& json);
    friend bool operator==(const CommitNode&, const CommitNode&) = default;
};
Q_DECLARE_TYPEINFO(GitHubProvider::CommitNode, Q_RELOCATABLE_TYPE);

struct GitHubProvider::Commits {
    QList<CommitNode> nodes;

    static Commits read(const JsonReader& json);
    friend bool operator==(const Commits&, const Commits&) = default;
};

/// One search result; every member is optional (a result that is not a pull request
/// arrives as an empty object).
struct GitHubProvider::Node {
    std::optional<qint64> number;
    std::optional<QString> title;
    std::optional<QUrl> url;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;
    std::optional<QString> state;
    std::optional<bool> isDraft;
    std::optional<QString> mergeable;
    std::optional<QString> baseRefName;
    std::optional<QString> headRefName;
    std::optional<Actor> author;
    std::optional<Repository> repository;
    std::optional<Repository> baseRepository;
    std::optional<Repository> headRepository;
    std::optional<BaseRef> baseRef;
    std::optional<ReviewRequests> reviewRequests;
    std::optional<Reviews> latestReviews;
    std::optional<Commits> commits;

    static Node read(const JsonReader& json);
    friend bool operator==(const Node&, const Node&) = default;
};
Q_DECLARE_TYPEINFO(GitHubProvider::Node, Q_RELOCATABLE_TYPE);

struct GitHubProvider::PageInfo {
    bool hasNextPage = false;
    std::optional<QString> endCursor;

    static PageInfo read(const JsonReader& json);
    friend bool operator==(const PageInfo&, const PageInfo&) = default;
};

struct GitHubProvider::Search {
    std::optional<qint64> issueCount;
    PageInfo pageInfo;
    QList<Node> nodes;

    static Search read(const JsonReader& json);
    friend bool operator==(const Search&, const Search&) = default;
};

/// The whole reply of one search page.
struct GitHubProvider::Envelope {
    struct Payload {
        Search search;
        friend bool operator==(const Payload&, const Payload&) = default;
    };
    /// One GraphQL error.
    struct Failure {
        QString message;
        friend bool operator==(const Failure&, const Failure&) = default;
    };

    std::optional<Payload> data;
    std::optional<QList<Failure>> errors;

    /// Throws DecodingError for a reply that is not JSON or not an envelope.
    static Envelope decode(const QByteArray& json);
    friend bool operator==(const Envelope&, const Envelope&) = default;
};

/// The whole reply of one rules request.
struct GitHubProvider::BaseRulesEnvelope {
    struct Payload {
        /// A null element is an id that names nothing.
        QList<std::optional<BaseRef>> nodes;
        friend bool operator==(const Payload&, const Payload&) = default;
    };
    struct Failure {
        QString message;
        friend bool operator==(const Failure&, const Failure&) = default;
    };

    std::optional<Payload> data;
    std::optional<QList<Failure>> errors;

    /// Throws DecodingError for a reply that is not JSON or not an envelope.
    static BaseRulesEnvelope decode(const QByteArray& json);
    friend bool operator==(const BaseRulesEnvelope&, const BaseRulesEnvelope&) = default;
};

/// One line of the repository listing.
struct GitHubProvider::APIRepository {
    QString repository;
    std::optional<QString> visibility;
    std::optional<QString> language;
    std::optional<QString> defaultBranch;
    bool archived = false;

    /// Throws DecodingError for a line that is not JSON or lacks a required member.
    static APIRepository decode(const QByteArray& line);
    friend bool operator==(const APIRepository&, const APIRepository&) = default;
};
