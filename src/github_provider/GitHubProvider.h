#pragma once

#include "github_provider/BaseRuleCache.h"
#include "github_provider/CommandRunning.h"
#include "github_provider/LogSink.h"
#include "pull_request_model/PullRequestProvider.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QProcessEnvironment>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <optional>
#include <stop_token>

/// The pull-request provider for GitHub. It holds no credentials and talks to GitHub only by
/// running the `gh` client through its runner; every operation runs fresh commands and keeps
/// nothing but the base-branch rule counts (shared by copies, 300 seconds).
///
/// The reply records of gh's JSON are nested here: they are the provider's own business and
/// their short names (`Node`, `Repository`...) would clash at global scope. They are defined
/// in GitHubReplyRecords.h.
class GitHubProvider : public PullRequestProvider {
public:
    struct Actor;
    struct Repository;
    struct RequiredReviewsRule;
    struct RepositoryRule;
    struct RepositoryRules;
    struct BaseRef;
    struct ReviewRequest;
    struct ReviewRequests;
    struct Review;
    struct Reviews;
    struct CheckContext;
    struct Contexts;
    struct Rollup;
    struct Commit;
    struct CommitNode;
    struct Commits;
    struct Node;
    struct PageInfo;
    struct Search;
    struct Envelope;
    struct BaseRulesEnvelope;
    struct APIRepository;

    /// Stores the values and makes a new, empty rule cache; checks and runs nothing. An
    /// absent `executable` makes every operation give its "not found" outcome. `log` receives
    /// the search's trace lines (the system log when none is given); `clock` is the wall
    /// clock of the rule cache (the system's when none is given).
    GitHubProvider(QString host, std::optional<QString> executable,
                   std::shared_ptr<CommandRunning> runner, std::shared_ptr<LogSink> log = {},
                   BaseRuleCache::Clock clock = {});

    QString id() const override { return m_id; }
    QString displayName() const override { return m_displayName; }
    const QString& host() const { return m_host; }
    const std::optional<QString>& executable() const { return m_executable; }
    const std::shared_ptr<CommandRunning>& runner() const { return m_runner; }

    /// The first of /opt/homebrew/bin/gh, /usr/local/bin/gh, /usr/bin/gh and then
    /// "<entry>/gh" for every non-empty entry of PATH (taken as written: "/b/" gives
    /// "/b//gh", a relative entry stays relative) that is an executable file for this user;
    /// none when no candidate is.
    static std::optional<QString> findGH(const QProcessEnvironment& environment);
    /// The same search with other fixed places in front of PATH's entries.
    static std::optional<QString> findGH(const QProcessEnvironment& environment,
                                         const QStringList& fixedPlaces);

    /// Runs `gh auth status --hostname <host> --active`, and once more without "--active"
    /// when the installed gh does not know that flag; once gh has rejected it, this provider
    /// and its copies leave it out from then on. Never throws: a failed run (time-out, launch
    /// failure, cancellation) is `unavailable`, a non-zero exit `notAuthenticated`. On exit 0
    /// only the first account block counts (the active account's): one marked as failed
    /// ("X Failed to log in ...") is `notAuthenticated` with its lines as the message.
    QCoro::Task<AuthenticationStatus> authenticationStatus(std::stop_token stop) override;

    /// The user's repositories, one per full name (the later line wins), in natural,
    /// case-insensitive order. Throws ProviderError, the runner's errors or DecodingError
    /// for the first unreadable line; never a partial list.
    QCoro::Task<QList<RepositorySummary>> repositories(std::stop_token stop) override;

    /// Searches page by page until GitHub reports no further page, loads the base-branch
    /// rules, and returns the open pull requests in search order (duplicates kept). Any
    /// failure ends the whole call without a partial result.
    QCoro::Task<QList<PullRequest>> pullRequests(ReviewerScope reviewerScope,
                                                 QSet<QString> repositories,
                                                 std::stop_token stop) override;

    /// The record for one search result, or none when it lacks "number", "title", "url",
    /// "updatedAt", "repository", "baseRefName" or "headRefName". Pure.
    static std::optional<PullRequest> makePullRequest(const Node& node, const QString& host,
                                                      std::optional<qint64> requiredReviews);

    /// One context per check: runs of the same check (same kind, name, app and workflow file)
    /// are reduced to the newest; contexts without an identity pass through unchanged, in
    /// input order, ahead of the reduced ones.
    static QList<CheckContext> effectiveContexts(const QList<CheckContext>& contexts);

    /// The GraphQL documents exactly as passed after "-f", "query=" prefix included.
    static const QString& searchDocument();
    static const QString& rulesDocument();

    /// The search string for a scope and a set of repository full names.
    static QString searchString(ReviewerScope reviewerScope, const QSet<QString>& repositories);

private:
    static std::optional<QString> accountName(const QString& text);

    // The coroutines take everything they use by value, so that a call keeps going safely
    // even when the provider is destroyed while it waits for gh.
    static QCoro::Task<QHash<QString, qint64>>
    loadBaseRules(QList<Node> nodes, QString executable, std::shared_ptr<CommandRunning> runner,
                  std::shared_ptr<BaseRuleCache> ruleCache, std::stop_token stop);

    QString m_id;
    QString m_displayName;
    QString m_host;
    std::optional<QString> m_executable;
    std::shared_ptr<CommandRunning> m_runner;
    std::shared_ptr<BaseRuleCache> m_ruleCache;
    std::shared_ptr<LogSink> m_log;
    /// Set once gh has answered "unknown flag: --active"; shared by copies.
    std::shared_ptr<std::atomic<bool>> m_activeFlagRejected;
};
